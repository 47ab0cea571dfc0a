// The screens between two rounds; until they exist the next round follows
// at once.
#include "tanks/turn_state.h"

void round_summary(const turn_state_type&) {}
void shop() {}
