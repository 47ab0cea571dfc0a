// The turn and round state, and the logic that runs the turns: the turn
// clock, settling damage into money and deaths, the change of turn and the
// end of a round.
#pragma once
#include <cstdint>

struct turn_state_type {
  int32_t winner = -1;  // team that won the last round, -1 = nobody
  int8_t controls_on = 1;
  int8_t weight_limit = 1;  // 1 = the shop enforces the tank weight limit
  int32_t round = 0;
  int8_t turn_over = 0;  // the shot is over or the time ran out
  float time_left = 0;
  int8_t timer_running = 0;
};

extern turn_state_type turn_state;

inline constexpr float TURN_TIME = 600.0f;
inline constexpr int32_t DAMAGE_PRICE = 100;     // per whole point of damage
inline constexpr int32_t KILL_PRICE = 10000;
inline constexpr int32_t SURVIVAL_BONUS = 100000;  // per living tank at the round end

// Whether anything of a shot still moves: the turn waits for it to settle.
bool objects_active();

// A new landscape with n fresh tanks in random order on their pads; the
// first turn is tank 0's.
void new_game(int32_t n);
// A new landscape with every tank repaired and placed, and the first turn.
void new_round();
// Settles pending damage up to the first death: 1 when a tank died (its
// death explosion is then in the object list), 0 when all is settled.
int settle_damage();
// Ends the current tank's turn and picks the next tank: -1 when the round
// is over, 1 otherwise.
int next_turn();
// Once a frame after the tanks: the turn clock, and once nothing moves the
// settlement, the change of turn and the end of a round.
void turn_flow();
// A fresh turn with nothing of a shot left: the clock full and running, the
// controls on, the power gauge hidden and the tank's looping sounds off.
void reset_turn();
// Ends the current turn as a time-out does, without its message.
void end_turn();

// A tank's team number as an index of the ten teams: numbers outside 0..9
// are held at the nearest end.
int32_t team_slot(int32_t team);
// Adds to a team's money, saturating at the int32 range.
void add_money(int32_t team, int64_t amount);

// Between rounds: the summary screen and every team's shopping.
void round_summary(const turn_state_type& state);
void shop();
