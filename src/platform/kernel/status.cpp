#include "platform/kernel/status.h"
