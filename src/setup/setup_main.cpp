// Tankfall Setup: configures the sound card and the CD drive in text mode.
// The configuration screens are not built yet; until they are, the program
// says so and leaves "autoexec.cfg" untouched.
#include "platform/platform.h"

int main() {
  text_out("Tankfall Setup\n", 14);
  text_out("The setup screens are not part of this build yet. The sound card and CD lines\n"
           "of autoexec.cfg can be edited by hand: sound addr 220, sound irq 5, sound dma 1,\n"
           "sound init.\n");
  return 1;
}
