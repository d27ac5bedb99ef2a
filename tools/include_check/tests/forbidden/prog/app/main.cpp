#include "io/deck.h"
#include "gui/window.h"
