#include "tanks/turn_state.h"

// Nothing moves yet: the object list answers here once it exists.
bool objects_active() { return false; }
