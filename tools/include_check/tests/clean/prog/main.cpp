  #  include "run.h"
#include <sys/stat.h>
