// The current tank's controls: driving, turning, aiming, the outside
// camera, weapon choice and the firing of one shot, all from the bound keys.
#pragma once
#include "console/console.h"
#include "tanks/tank.h"

// One frame for the tank whose turn it is (a computer's acts through the
// same keys first).
void tank_controls(tank_type& t);
// The next weapon the tank can fire; the Cannon when nothing else qualifies.
void next_weapon(tank_type& t);
// Charging while fire is held, the launch, then waiting for the key to go.
void fire_step(tank_type& t);
// Ends the engine and turret sounds and forgets that they were on.
void stop_tank_sounds();

// "next_weap": the current tank's next weapon.
int next_weap_cmd(console_type* con, const char* line);

// The engine's top speed and acceleration, cells per frame at speed 1.
struct engine_data {
  float top_speed;
  float acceleration;
};
// By the highest engine bit set, so any value reads as one of the three.
engine_data engine_of(int32_t engine);
