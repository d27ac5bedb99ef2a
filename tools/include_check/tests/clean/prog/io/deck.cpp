#include "io/deck.h"
#include "core/model.h"
