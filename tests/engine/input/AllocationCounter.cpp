#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"
