#include "mixer/base/le.h"
