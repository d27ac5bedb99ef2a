#include "core/model.h"
#include <cstdio>
#include "io/deck.h"

#include <sys/stat.h>
