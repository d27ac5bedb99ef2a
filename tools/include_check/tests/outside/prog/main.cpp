#include "core/model.h"
#include "core/missing.h"
