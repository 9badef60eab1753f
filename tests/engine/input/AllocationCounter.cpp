#define ALLOCATION_COUNTER_OPERATORS
#include "AllocationCounter.h"
