#include "core/model.h"

#include <cmath>

// #include "io/deck.h" is only mentioned in this comment
/* and in this one:
#include "io/deck.h"
*/
static const char* kText = "#include \"io/deck.h\" /* not a comment start";
static const char kQuote = '"';
static const int kMillion = 1'000'000;
