// The controller's hands on the keyboard: bound actions pressed and let go
// through key_down, as a person's keys would be.
#pragma once
#include "shell/settings.h"

void ai_press(key_action action);
void ai_release(key_action action);
