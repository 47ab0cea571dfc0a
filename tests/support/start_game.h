// The one way a scripted run reaches play: from the main menu, New Game,
// two human players ("Red" on team 0, "Blue" on team 1), Begin Game.
#pragma once
#include <string>

namespace tf_test {

// Script lines to put first; the game is in play when they have run.
// Esc held for two retraces first skips whatever plays before the menu (at
// the menu it only shows the menu again).
inline std::string start_game_keys() {
  return "press Esc\n"
         "wait 2\n"
         "release Esc\n"
         "wait 2\n"
         "tap Enter\n"  // New Game
         "wait 2\n"
         "type Red\n"
         "tap Enter\n"  // to the second slot
         "type Blue\n"
         "tap Right\n"
         "tap Right\n"
         "tap 1\n"  // Blue's team
         "tap Up\n"
         "tap Up\n"  // Begin Game
         "tap Enter\n"
         "wait 2\n";
}

}  // namespace tf_test
