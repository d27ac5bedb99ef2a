#include "io/deck.h"
#include "run.h"
