/*
 * Takes helper.h from its own folder.
 */
#include "core/model.h"
#include "helper.h"
// Inside a raw string, the include is only text.
static const char* kFixture = R"x(
#include "io/deck.h"
)x";
