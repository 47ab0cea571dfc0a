// Counters of what happens in a game, for the headless computer-versus-
// computer batch: written to a file at exit when asked for.
#pragma once
#include <cstdint>
#include <string>

struct game_stats_type {
  int64_t rounds = 0;
  int64_t turns = 0;
  int64_t shots = 0;
  int64_t hits = 0;           // turns whose settlement damaged an enemy
  int64_t enemy_damage = 0;   // points
  int64_t own_damage = 0;     // points, the shooter's own team (himself included)
  int64_t kills = 0;
  int64_t suicides = 0;
  int64_t timeouts = 0;       // turns lost to the clock
  int64_t drive_giveups = 0;  // drives ended by a second stall
  int64_t elevation_giveups = 0;
  int64_t dry_turns = 0;  // turns since an enemy was last damaged
  bool hit_this_turn = false;
};

extern game_stats_type game_stats;

// Ends the run normally once this many rounds have been played (0 = never).
extern int32_t stats_round_limit;

// Writes the counters as "name value" lines through a temporary file and a
// rename; 1, or -1 when the file cannot be written.
int write_game_stats(const std::string& path);
