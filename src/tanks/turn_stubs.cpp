// The round summary between two rounds; until it exists the shop follows
// at once.
#include "tanks/turn_state.h"

void round_summary(const turn_state_type&) {}
