#include "core/table.h"
#include "core/network.h"
