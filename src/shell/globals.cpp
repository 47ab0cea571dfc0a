// The game's global objects, defined in one place so that they are built in
// this order and destroyed in the reverse one.
#include "assets/models.h"
#include "console/console.h"
#include "land/land.h"
#include "sound/sound.h"

console_type console;
sound_type sound;
// (the renderer's view object comes here)
// The model library, empty until load_models: destroyed after everything
// defined below it, the wire models first, each table last element first.
object_type object_table[NUM_OBJECTS];
wire_object_type wire_object_table[NUM_WIRE_OBJECTS];
// (the object list comes here)
land_type land;
