#include "core/model.h"
#include "core/table.h"
