#define ALLOCATION_COUNTER_OPERATORS
#include "../input/AllocationCounter.h"
