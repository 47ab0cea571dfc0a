// The game's global objects, defined in one place so that they are built in
// this order and destroyed in the reverse one.
#include "assets/models.h"
#include "console/console.h"
#include "land/land.h"
#include "render/hud.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/object_list.h"

console_type console;
sound_type sound;
// (the renderer's view object comes here)
// The model library, empty until load_models: destroyed after everything
// defined below it, the wire models first, each table last element first.
object_type object_table[NUM_OBJECTS];
wire_object_type wire_object_table[NUM_WIRE_OBJECTS];
object_list_type object_list;
land_type land;
tank_list_type tank_list;
team_type teams[NUM_TEAMS];
int32_t turn_team;
int32_t team_last_tank[NUM_TEAMS];
turn_state_type turn_state;
hud_type hud;
