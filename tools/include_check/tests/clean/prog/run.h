#pragma once
#include "io/deck.h"
