#pragma once
#include "core/model.h"
#include <cstdio>
