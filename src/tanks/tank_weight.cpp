#include "tanks/tank_weight.h"

#include "weapons/weapons.h"

namespace {
// Weight of the highest of the three equipment bits set, 0 when none is.
int64_t highest_bit_weight(int32_t value, int64_t w1, int64_t w2, int64_t w4) {
  if (value & 4) return w4;
  if (value & 2) return w2;
  if (value & 1) return w1;
  return 0;
}
}  // namespace

int64_t tank_weight(const tank_type& t) {
  int64_t w = 0;
  for (int id = 0; id < NUM_WEAPONS; id++) w += int64_t{t.ammo[id]} * weapon_weight(id);
  w += highest_bit_weight(t.engine, 400, 700, 1500);
  w += highest_bit_weight(t.shield, 250, 670, 325);
  if (t.pods & POD_MISSLE) w += 350;
  if (t.pods & POD_LASER) w += 475;
  return w;
}
