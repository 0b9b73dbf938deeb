/*
 * Runs the whole program once in virtual time and reduces the run to a failure text, counts and
 * three digests. One Dice seeded per run gives the start time first and then the player's choices,
 * so changing the order of draws changes what a seed means. While main_program runs, the host's
 * tick callback checks the rules, hashes the state and lets the player press keys. A run normally
 * ends by exception, either ProgramEnd or BrokenRule. The program's variables are global, so each
 * run resets them first and two runs cannot overlap in one process.
 */
#include "tests/soak/whole_run.h"

#include <cstring>

#include "frontend/main_program.h"
#include "frontend/menu_state.h"
#include "game/running_screen.h"
#include "match/state.h"
#include "platform/headless/headless_host.h"
#include "platform/random_state.h"
#include "platform/run.h"
#include "platform/sound/sound_queue.h"
#include "tests/soak/dice.h"
#include "tests/soak/invariants.h"
#include "tests/soak/random_player.h"

namespace soak {

namespace {

struct BrokenRule {
  std::string what;
};

// Everything a program start finds: the variables at 0, nothing queued, the
// generator at its first state.
void reset_to_program_start() {
#define RESET_NUMBER(name) name = 0;
  MATCH_NUMBERS(RESET_NUMBER)
  MENU_NUMBERS(RESET_NUMBER)
#undef RESET_NUMBER
  centre_probes = {};
  match_key.clear();
  side1_badge_image = {};
  side2_badge_image = {};
  match_next = MatchStep::frame;
  menu_probes = {};
  menu_key.clear();
  ball_image = {};
  menu_top_strip = {};
  menu_bottom_strip = {};
  running_screen = "start";
  platform::random_state = platform::initial_random_state;
  platform::reset_sound();
  platform::screen = {};
}

// Often in the last twenty minutes before midnight, so that a match runs
// across it, and now and then in its last seconds.
platform::TimerCount random_start(Dice& dice) {
  constexpr std::int64_t day = 8'640'000;  // hundredths
  std::int64_t hundredths = dice.below(day);
  // The later roll wins. 120'000 hundredths are 1200 seconds and 500 are 5; day - 1 keeps the
  // start just short of midnight.
  if (dice.chance(0.3)) hundredths = day - 1 - dice.below(120'000);
  if (dice.chance(0.05)) hundredths = day - 1 - dice.below(500);
  return hundredths * platform::timer_hz / 100;
}

// FNV-1a.
void mix(std::uint64_t& digest, double value) {
  // Keeps sixteenths, so 1.5 goes in as 24 and a smaller change can pass unseen. The signed cast
  // comes first because a negative double has no defined conversion to an unsigned type.
  const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value * 16));
  for (int i = 0; i < 8; ++i) digest = (digest ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001B3u;
}

// FNV-1a over whole words, for long runs of bytes.
template <typename Bytes>
void mix_words(std::uint64_t& digest, const Bytes& bytes) {
  // The loop copies eight bytes at a time, so a remainder would make the last copy read past the
  // end.
  static_assert(sizeof bytes % 8 == 0);
  for (std::size_t i = 0; i < sizeof bytes; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&bytes) + i, 8);
    digest = (digest ^ word) * 0x100000001B3u;
  }
}

void mix_picture(std::uint64_t& digest) {
  mix_words(digest, platform::screen.pixels);
  // Components below 64 pack without overlap: 1, 2, 3 gives 4096 + 128 + 3 = 4227.
  for (const platform::Rgb6& entry : platform::screen.palette) mix(digest, entry.red * 4096 + entry.green * 64 + entry.blue);
}

}  // namespace

RunFigures run_whole_program(std::uint64_t seed) {
  Dice dice(seed);
  reset_to_program_start();
  platform::HeadlessHost host(random_start(dice));
  platform::install_host(&host);
  RandomPlayer player(dice, host);
  Invariants invariants;
  RunFigures figures;
  figures.digest = figures.pictures = figures.sounds = 0xCBF29CE484222325u;  // FNV-1a's start
  platform::keep_played_entries();

  host.on_tick = [&](std::int64_t tick) {
    // Comes before the player's turn, so the rules see this tick's state before new keys are
    // pressed. The throw leaves main_program for the catch below.
    if (auto broken = invariants.at_tick(tick, player.esc_taken_by_queue())) throw BrokenRule{*broken};
    if (tick > tick_budget) throw BrokenRule{"no end after " + std::to_string(tick_budget) + " ticks"};
    for (const float value : {ball_dx, ball_dy, side1_score, side2_score, match_minutes, match_seconds, menu_item})
      mix(figures.digest, value);
    if (tick % 64 == 0) mix_picture(figures.pictures);
    player.at_tick(tick);
  };
  try {
    // QUIT arrives as ProgramEnd with status 0, so a plain return is a failure too.
    main_program();
    figures.failure = "the program returned";
  } catch (const platform::ProgramEnd& end) {
    if (end.status != 0)
      figures.failure = "stopped with status " + std::to_string(end.status) + ": " + end.message;
    else if (std::string(running_screen) != "menu")
      figures.failure = std::string("ended on the ") + running_screen + " screen";
  } catch (const BrokenRule& broken) {
    figures.failure = broken.what;
  }
  if (!figures.failure.empty())
    figures.failure += " (tick " + std::to_string(host.ticks()) + ", " + running_screen + ")";
  for (const std::uint8_t pixel : platform::screen.pixels) mix(figures.digest, pixel);
  mix_picture(figures.pictures);
  for (const platform::ScheduledEntry& played : platform::played_entries())
    for (const double value : {double(played.entry.frequency), double(played.entry.length), double(played.start),
                               double(played.end)})
      mix(figures.sounds, value);

  // Filled by position, in the order RunCounts declares its fields.
  figures.counts = {host.ticks(), invariants.matches, invariants.full_times, invariants.goals,
                    invariants.moves, invariants.midnights, player.keys_pressed, player.keys_lost};
  // The callback holds references to locals and the host is a local itself, so both are detached
  // before they go out of scope.
  host.on_tick = nullptr;
  platform::install_host(nullptr);
  return figures;
}

}  // namespace soak
