// The camera on the tank whose turn it is.
#pragma once
#include "tanks/tank.h"

// Tilts the tank with the ground, puts the camera in its barrel (asking for
// the barrel and pod-sight overlays) or behind it, and draws it when seen
// from outside. `in_flight`: a projectile is in the air.
void tank_view(tank_type& t, bool in_flight = false);
