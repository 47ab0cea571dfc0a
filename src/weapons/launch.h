// What a shot puts into the world: each weapon's objects, made from the
// firing tank, with the sound they leave with.
#pragma once

struct tank_type;

// Fires weapon `id` from tank `t` at `power` (0..1, a little more after
// the last charge step): 1, or -1 for an id outside the catalogue (nothing
// is made). The held weapons only start their emission counters here;
// their puffs and segments come from emit_flames and emit_lasers.
int launch_weapon(tank_type& t, int id, float power);
