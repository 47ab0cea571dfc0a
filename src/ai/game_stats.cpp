/*
 * Holds the counters shared by the whole game and writes them out as text, letting the temporary
 * file take the target's name only when each row and the close succeeded, so a failed write leaves
 * an earlier file at that path as it was.
 */
#include "ai/game_stats.h"

#include <cstdio>

game_stats_type game_stats;
int32_t stats_round_limit = 0;

int write_game_stats(const std::string& path) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return -1;
  const game_stats_type& s = game_stats;
  const struct {
    const char* name;
    int64_t value;
  } rows[] = {{"rounds", s.rounds},
              {"turns", s.turns},
              {"shots", s.shots},
              {"hits", s.hits},
              {"enemy_damage", s.enemy_damage},
              {"own_damage", s.own_damage},
              {"kills", s.kills},
              {"suicides", s.suicides},
              {"timeouts", s.timeouts},
              {"drive_giveups", s.drive_giveups},
              {"elevation_giveups", s.elevation_giveups},
              {"dry_turns", s.dry_turns}};
  bool ok = true;
  for (const auto& r : rows) ok &= std::fprintf(f, "%s %lld\n", r.name, static_cast<long long>(r.value)) > 0;
  // Rows may still sit in the buffer until fclose, so a full disk can show up only here.
  ok &= std::fclose(f) == 0;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return -1;
  }
  return 1;
}
