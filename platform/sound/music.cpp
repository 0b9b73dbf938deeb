// play_music: the music language, read command by command into the sound
// queue. The settings it changes stay in music_state for later calls.
#include <algorithm>
#include <array>
#include <optional>

#include "platform/pacing.h"
#include "platform/services.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"

MusicState music_state;

namespace {

[[noreturn]] void illegal() { platform::stop("Illegal function call"); }

// Octave 6, C to B; lower octaves halve these step by step.
constexpr std::array<int, 12> octave_6_hertz{4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};

int note_hertz(int octave, int semitone) {
  int hertz = octave_6_hertz[semitone];
  for (int step = octave; step < 6; ++step) hertz = (hertz + 1) / 2;  // halves round up
  return hertz;
}

// The text, read part by part; blanks and tabs before each part are skipped.
class MusicReader {
 public:
  static constexpr int end = -1;

  explicit MusicReader(const Text& text) : text_(text) {}

  bool at_end() {
    skip_blanks();
    return position_ == text_.size();
  }

  // The next character, capitalised, or end.
  int next() {
    if (at_end()) return end;
    const int character = static_cast<unsigned char>(text_[position_++]);
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
  }

  bool take(char wanted) {
    if (at_end() || text_[position_] != wanted) return false;
    ++position_;
    return true;
  }

  // A run of digits, if one comes next. Numbers too long for any range stay
  // too large instead of wrapping.
  std::optional<int> number() {
    if (at_end() || !is_digit(text_[position_])) return std::nullopt;
    int value = 0;
    for (; position_ < text_.size() && is_digit(text_[position_]); ++position_)
      value = std::min(value * 10 + (text_[position_] - '0'), 100'000);
    return value;
  }

  int number_from(int lowest, int highest) {
    const std::optional<int> value = number();
    if (!value || *value < lowest || *value > highest) illegal();
    return *value;
  }

  int dots() {
    int count = 0;
    while (take('.')) ++count;
    return count;
  }

 private:
  static bool is_digit(char character) { return character >= '0' && character <= '9'; }

  void skip_blanks() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
  }

  const Text& text_;
  std::size_t position_ = 0;
};

// How long a note or pause of the given length lasts at the current tempo.
int units_of(int length, int dots) {
  int units = 96'000 / (music_state.tempo * length);
  int added = units;
  for (int dot = 0; dot < dots; ++dot) {
    added /= 2;
    units += added;
  }
  return units;
}

void queue_units(int hertz, int units) { platform::queue_sound({hertz, platform::player_ticks(units)}); }

void play_note(int hertz, int units) {
  int tone = units, gap = 0;
  switch (music_state.articulation) {
    case Articulation::normal:
      tone = 7 * units / 8;
      gap = units / 8;
      break;
    case Articulation::staccato:
      tone = 3 * units / 4;
      gap = units / 4;
      break;
    case Articulation::legato:
      break;
  }
  queue_units(hertz, std::max(tone, 1));
  if (gap > 0) queue_units(0, gap);
}

int semitone_of(int letter) {
  constexpr std::array<int, 7> from_a{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  return from_a[letter - 'A'];
}

void read_note(MusicReader& reader, int letter) {
  int semitone = semitone_of(letter);
  if (reader.take('#') || reader.take('+')) {
    if (letter == 'B' || letter == 'E') illegal();
    ++semitone;
  } else if (reader.take('-')) {
    if (letter == 'C' || letter == 'F') illegal();
    --semitone;
  }
  const std::optional<int> length = reader.number();
  if (length && *length > 64) illegal();
  const int dots = reader.dots();
  const int used_length = length && *length > 0 ? *length : music_state.default_length;
  play_note(note_hertz(music_state.octave, semitone), units_of(used_length, dots));
}

void read_note_number(MusicReader& reader) {
  const int note = reader.number_from(0, 84);
  const int units = units_of(music_state.default_length, 0);
  if (note == 0)
    queue_units(0, units);
  else
    play_note(note_hertz((note - 1) / 12, (note - 1) % 12), units);
}

void read_pause(MusicReader& reader) {
  const int length = reader.number_from(0, 64);
  const int dots = reader.dots();
  if (length > 0) queue_units(0, units_of(length, dots));
}

void read_setting(MusicReader& reader) {
  switch (reader.next()) {
    case 'N':
      music_state.articulation = Articulation::normal;
      break;
    case 'S':
      music_state.articulation = Articulation::staccato;
      break;
    case 'L':
      music_state.articulation = Articulation::legato;
      break;
    case 'F':
      music_state.mode = MusicMode::foreground;
      break;
    case 'B':
      music_state.mode = MusicMode::background;
      break;
    default:
      illegal();
  }
}

void read_command(MusicReader& reader) {
  const int command = reader.next();
  switch (command) {
    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
      read_note(reader, command);
      break;
    case 'N':
      read_note_number(reader);
      break;
    case 'O':
      music_state.octave = reader.number_from(0, 6);
      break;
    case '>':
      music_state.octave = std::min(music_state.octave + 1, 6);
      break;
    case '<':
      music_state.octave = std::max(music_state.octave - 1, 0);
      break;
    case 'L':
      music_state.default_length = reader.number_from(1, 64);
      break;
    case 'T':
      music_state.tempo = reader.number_from(32, 255);
      break;
    case 'P':
      read_pause(reader);
      break;
    case 'M':
      read_setting(reader);
      break;
    default:
      illegal();
  }
}

}  // namespace

void play_music(const Text& music) {
  platform::count_call();
  MusicReader reader(music);
  while (!reader.at_end()) read_command(reader);
  platform::start_sound_player();
  // The mode in force at the end of the text decides for the whole call.
  if (music_state.mode == MusicMode::foreground) platform::wait_until_sound_played();
}
