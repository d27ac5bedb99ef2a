#pragma once
#include <cstdio>
#include "core/types.h"
