// The sound log read back as rows, for the sound tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sound/sound_recording.h"

namespace testing_support {

// What was queued, without when.
struct Tone {
  int frequency = 0;
  std::int32_t length = 0;  // player ticks
  friend bool operator==(const Tone&, const Tone&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Tone& tone) {
    return out << tone.frequency << " Hz for " << tone.length;
  }
};

struct LoggedTone {
  std::int64_t start = 0;  // player ticks since the start
  Tone tone;
};

// The rows of sound_log_csv() below its header.
inline std::vector<LoggedTone> logged_tones() {
  std::istringstream csv(platform::sound_log_csv());
  std::string line;
  std::getline(csv, line);  // the header
  std::vector<LoggedTone> rows;
  char comma = 0;
  LoggedTone row;
  while (csv >> row.start >> comma >> row.tone.frequency >> comma >> row.tone.length) rows.push_back(row);
  return rows;
}

inline std::vector<Tone> logged_tones_without_starts() {
  std::vector<Tone> tones;
  for (const LoggedTone& row : logged_tones()) tones.push_back(row.tone);
  return tones;
}

constexpr platform::TimerCount player_ticks_in_counts(std::int64_t ticks) {
  return ticks * platform::counts_per_player_tick;
}

}  // namespace testing_support
