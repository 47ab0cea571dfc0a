/*
 * Runs the turns from turn_flow, called once a frame. The clock or a command marks the turn as
 * over; the flow then waits until the object list is empty, settles damage one death at a time,
 * and lets each death's explosion finish before settling again. Only then does next_turn choose a
 * tank or report the round's end, which leads through summary and shop to new_round. turn_state,
 * the team table and the tank list's current index carry the state between these steps.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "ai/game_stats.h"
#include "console/console.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "shell/settings.h"
#include "tanks/controls.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/explosion.h"
#include "weapons/object_list.h"

namespace {
// The name of the tank whose time ran out, taken when it happened: by the
// change of turn the list may hold someone else at that index.
char timed_out_name[NAME_CHARS + 1];

// The wreck's delayed blast, followed by the camera: it throws the tank's
// parts (and hat) and can hurt its neighbours.
void spawn_death_explosion(const tank_type& t) {
  spawn_explosion(t.x, land.ground_height(t.x, t.z), t.z, 4, 1, speed_frames(25), 4, 30, true, t.mexican == 1);
}

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Whole points of pending damage, within the int32 range.
int32_t whole_points(float damage) {
  // The negated test catches NaN as well as values too low; NaN counts as no points.
  if (!(damage > -2147483648.0f)) return std::isnan(damage) ? 0 : INT32_MIN;
  // This is the largest float below 2^31; converting anything higher to int32 would be undefined.
  if (damage >= 2147483520.0f) return 2147483520;
  return static_cast<int32_t>(damage);
}

void say(const std::string& text) { console.print(text.c_str(), 0); }

// The tank whose turn ends gives up everything of its shot.
void end_tank_turn(tank_type& t) {
  t.weapon = 0;
  t.guard_hit_count = 0;
  tank_tilt(t);
  t.drive_speed = t.turn_rate = 0;
  t.recoil = 0;
  t.wreck_timer = 0;
  t.elevation_rate = 0;
  t.firing = 0;
  t.power = 0;
  t.shot_state = -1;
}

// The next team with a living tank after `turn_team` other than `ending`
// (the ending team itself when no other has one), then that team's next
// living tank after the one that moved last.
void pick_next_tank(int32_t ending, const bool alive[NUM_TEAMS]) {
  const int32_t from = team_slot(turn_team);
  // The last step of the search comes back to turn_team itself. With teams 0 and 2 alive,
  // turn_team 2 and team 2 ending, it passes 3 to 9 and stops at 0.
  int32_t team = alive[ending] ? ending : from;
  for (int32_t step = 1; step <= NUM_TEAMS; step++) {
    const int32_t t = (from + step) % NUM_TEAMS;
    if (alive[t] && t != ending) {
      team = t;
      break;
    }
  }
  turn_team = team;

  const int32_t count = tank_list.count;
  // A reference into the per-team table, so the place is remembered for the team's next turn. With
  // five tanks and the team's at 1 and 4, a last of 4 wraps to 0 and then settles on 1.
  int32_t& last = team_last_tank[team];
  for (int32_t tries = 0; tries < count; tries++) {
    last = (last < 0 || last >= count - 1) ? 0 : last + 1;
    const tank_type& t = tank_list.tanks[last];
    if (team_slot(t.team) == team && t.health >= 1) break;
  }
  if (last < 0 || last >= count) last = 0;
  tank_list.current = last;
  if (console.verbose == 1) {
    console.print("\tCurrent tank num = ", 0);
    console.print_int(last, 0);
  }
}

void living_teams(bool alive[NUM_TEAMS]) {
  std::fill(alive, alive + NUM_TEAMS, false);
  for (int32_t i = 0; i < tank_list.count; i++)
    if (tank_list.tanks[i].health > 0) alive[team_slot(tank_list.tanks[i].team)] = true;
}

}  // namespace

bool objects_active() { return !object_list.empty(); }

void reset_turn() {
  turn_state.turn_over = 0;
  turn_state.controls_on = 1;
  turn_state.time_left = TURN_TIME;
  turn_state.timer_running = 1;
  stop_tank_sounds();
  hud.power_gauge = 0;
}

int32_t team_slot(int32_t team) { return std::clamp<int32_t>(team, 0, NUM_TEAMS - 1); }

void add_money(int32_t team, int64_t amount) {
  team_type& t = teams[team_slot(team)];
  // The sum is made in 64 bits before it is clamped, so a large gain cannot wrap into debt.
  t.money = saturate(t.money + amount);
}

int settle_damage() {
  if (tank_list.count == 0) return 0;
  // All pending damage is credited to the current tank, so this must run before next_turn changes
  // the index.
  tank_type& shooter = tank_list.tanks[tank_list.current];
  const int32_t team = team_slot(shooter.team);
  for (int32_t i = 0; i < tank_list.count; i++) {
    tank_type& t = tank_list.tanks[i];
    if (t.health == 0) continue;
    // Money and scores use whole points, but health loses the full amount: 12.7 on an enemy pays
    // for 12 points, $1200.
    const int32_t points = whole_points(t.pending_damage);
    const bool own_team = team_slot(t.team) == team;
    const int32_t sign = own_team ? -1 : 1;
    add_money(team, int64_t{sign} * DAMAGE_PRICE * points);
    (own_team ? game_stats.own_damage : game_stats.enemy_damage) += points;
    if (!own_team && points > 0) game_stats.hit_this_turn = true;
    shooter.damage = saturate(shooter.damage + int64_t{sign} * points);
    shooter.round_damage = saturate(shooter.round_damage + int64_t{sign} * points);
    if (console.verbose == 1)
      say(std::string("\t") + shooter.name + (own_team ? " shot his team and lost $" : " got $") +
          std::to_string(saturate(int64_t{DAMAGE_PRICE} * points)));
    t.health -= t.pending_damage;
    t.pending_damage = 0;
    // Less than 1 health is death: 30 health with 29.5 pending leaves 0.5, and the tank dies.
    if (!(t.health < 1)) continue;

    const bool suicide = &t == &shooter;
    if (console.verbose == 1)
      say(std::string("\t") + shooter.name + (suicide ? " killed himself and lost $" : " got $") +
          std::to_string(KILL_PRICE));
    const int32_t kill = suicide ? -1 : 1;
    (suicide ? game_stats.suicides : game_stats.kills) += 1;
    add_money(team, int64_t{kill} * KILL_PRICE);
    shooter.round_kills = saturate(shooter.round_kills + int64_t{kill});
    shooter.kills = saturate(shooter.kills + int64_t{kill});
    hud_message((std::string(t.name) + (suicide ? " died for the cause" : " died")).c_str(), 1);
    // Zero health keeps the next call from settling this tank again.
    t.health = 0;
    t.wreck_timer = speed_frames(25);
    spawn_death_explosion(t);
    // Tanks further down the list keep their pending damage, to which the explosion may add, until
    // turn_flow calls again.
    return 1;
  }
  return 0;
}

int next_turn() {
  if (tank_list.count == 0) {
    console.print("\rNo tanks created", 0);
    return 1;
  }
  tank_type& ending = tank_list.tanks[tank_list.current];
  end_tank_turn(ending);
  ai_reset(ai);

  bool alive[NUM_TEAMS];
  living_teams(alive);
  int32_t teams_alive = 0;
  for (bool a : alive) teams_alive += a ? 1 : 0;
  if (teams_alive == 0) {
    turn_state.winner = -1;
    for (int32_t i = 0; i < tank_list.count; i++) tank_list.tanks[i].mexican = -1;
    return -1;
  }
  // The last living tank's team wins this loop, so the value names a winner only when a single
  // team is left.
  for (int32_t i = 0; i < tank_list.count; i++)
    if (tank_list.tanks[i].health > 0) turn_state.winner = team_slot(tank_list.tanks[i].team);
  if (teams_alive == 1) {
    for (int32_t i = 0; i < tank_list.count; i++) {
      tank_type& t = tank_list.tanks[i];
      if (t.health > 0) {
        // Paid per surviving tank: three survivors bring their team $300,000. No next tank is
        // picked here; new_round does that.
        add_money(t.team, SURVIVAL_BONUS);
        t.mexican = 1;
      } else {
        t.mexican = -1;
      }
    }
    return -1;
  }
  pick_next_tank(team_slot(ending.team), alive);
  return 1;
}

void new_round() {
  // The land is made before the tanks are placed on it, and the shuffle comes before placing so
  // that it decides who gets which place.
  land.generate_land();
  object_list.list_clear();
  tank_list.reset_tanks();
  tank_list.shuffle_tanks();
  tank_list.place_tanks();
  // The first tank of the round, without the round-end test: a game of one
  // team would otherwise be paid its bonus again and never get a turn.
  if (tank_list.count > 0) {
    end_tank_turn(tank_list.tanks[0]);
    bool alive[NUM_TEAMS];
    living_teams(alive);
    pick_next_tank(team_slot(tank_list.tanks[0].team), alive);
  }
  reset_turn();
  turn_state.round += 1;
  game_stats.rounds++;
  if (stats_round_limit > 0 && game_stats.rounds >= stats_round_limit) settings.quit_request = 1;
}

// Only sets flags, so calling it twice does no harm. The turn changes in turn_flow once no objects
// are left.
void end_turn() {
  turn_state.turn_over = 1;
  turn_state.controls_on = 0;
  turn_state.timer_running = 0;
}

void turn_flow() {
  if (turn_state.timer_running) {
    // At speed 1 a turn lasts 600 frames, at speed 2 it lasts 1200.
    turn_state.time_left -= 1.0f / speed;
    if (turn_state.time_left <= 0) {
      // Exactly 0 marks a time-out for the test further down, so a small negative remainder must
      // not stay.
      turn_state.time_left = 0;
      end_turn();
      const tank_type* t = tank_list.current_tank();
      std::strncpy(timed_out_name, t ? t->name : "", NAME_CHARS);
      timed_out_name[NAME_CHARS] = '\0';
    }
    hud.turn_seconds = static_cast<int32_t>(turn_state.time_left / 20);
  }
  if (!turn_state.turn_over || objects_active()) return;

  // turn_over stays set, so the next frames come back here once the explosion has gone.
  if (settle_damage() == 1) return;  // its explosion settles first
  hud.msg_count = 0;
  game_stats.turns++;
  if (game_stats.hit_this_turn) game_stats.hits++;
  game_stats.dry_turns = game_stats.hit_this_turn ? 0 : game_stats.dry_turns + 1;
  game_stats.hit_this_turn = false;
  const int result = next_turn();
  if (tank_list.count == 0) return;
  if (result == -1) {
    round_summary(turn_state);
    shop();
    if (double_buffer) std::memset(double_buffer, 0, SCREEN_BYTES);
    new_round();
  }
  // On a plain change of turn the clock still holds the ended turn's value, so this must come
  // before reset_turn refills it.
  if (turn_state.time_left == 0) {
    hud_message("You ran out of time", 0);
    say(std::string("\t") + timed_out_name + " ran out of time");
    game_stats.timeouts++;
  }
  hud_message((std::string("It's ") + tank_list.tanks[tank_list.current].name + "'s turn").c_str(), 0);
  reset_turn();
  hud.hud_weapon = 0;
  hud.show_status = HUD_STATUS_SHOWN;
}
