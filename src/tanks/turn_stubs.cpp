// The screens between two rounds; until they exist the next round follows
// at once.
#include "tanks/turn_state.h"

void shop() {}
