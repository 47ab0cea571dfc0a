// The game's global objects, defined in one place so that they are built in
// this order and destroyed in the reverse one.
#include "console/console.h"
#include "sound/sound.h"

console_type console;
sound_type sound;
