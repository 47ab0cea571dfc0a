#include "tanks/turn_state.h"

#include "weapons/object_list.h"

bool objects_active() { return !object_list.empty(); }
