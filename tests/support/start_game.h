// The one way a scripted run reaches play: from the main menu, New Game,
// two human players ("Red" on team 0, "Blue" on team 1), Begin Game, and
// each team's shopping before the first round ended with Esc and Yes.
#pragma once
#include <string>

namespace tf_test {

// Esc held for two retraces at the start skips the intro; the main menu is
// then up. (At the menu Esc only shows the menu again.)
inline std::string skip_intro_keys() {
  return "press Esc\n"
         "wait 2\n"
         "release Esc\n"
         "wait 2\n";
}

// Script lines from the start to Begin Game: the first team's shop is then
// on the screen.
inline std::string new_game_keys() {
  return skip_intro_keys() +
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

// Script lines to put first; the game is in play when they have run.
inline std::string start_game_keys() {
  return new_game_keys() +
         "tap Esc\n"  // Red's shopping: Done?
         "wait 2\n"
         "tap Y\n"
         "wait 2\n"
         "tap Esc\n"  // Blue's
         "wait 2\n"
         "tap Y\n"
         "wait 2\n";
}

}  // namespace tf_test
