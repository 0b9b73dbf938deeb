// The headless runner's --sound-log and --wav, made from the entries the
// player started.
#include "platform/sound/sound_recording.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sound/sound_queue.h"
#include "platform/sound/square_wave.h"

namespace platform {

namespace {

// The entries that had started by now; they are kept in order of start.
std::span<const ScheduledEntry> started_entries(TimerCount now) {
  const std::vector<ScheduledEntry>& played = played_entries();
  // The player notes an entry when it is scheduled, which may be well before it sounds, so the
  // tail of the list can still lie in the future.
  const auto first_waiting = std::find_if(played.begin(), played.end(),
                                          [&](const ScheduledEntry& scheduled) { return scheduled.start > now; });
  return {played.data(), static_cast<std::size_t>(first_waiting - played.begin())};
}

// Lowest byte first: 0x1234 in size 2 gives 34 12.
void append_little_endian(std::string& bytes, std::uint32_t value, int size) {
  for (int byte = 0; byte < size; ++byte) bytes += static_cast<char>(value >> (8 * byte) & 0xFF);
}

void put_sample(std::string& bytes, std::size_t at, std::int16_t sample) {
  const auto bits = static_cast<std::uint16_t>(sample);
  bytes[at] = static_cast<char>(bits & 0xFF);
  bytes[at + 1] = static_cast<char>(bits >> 8);
}

std::string wav_header(std::uint32_t data_size) {
  constexpr std::uint32_t bytes_per_sample = 2;
  std::string header = "RIFF";
  // The RIFF size leaves out its own 8 bytes: of the 44 header bytes, 36 follow it.
  append_little_endian(header, 36 + data_size, 4);
  header += "WAVEfmt ";
  append_little_endian(header, 16, 4);  // the size of a PCM format chunk
  append_little_endian(header, 1, 2);   // PCM
  append_little_endian(header, 1, 2);   // mono
  append_little_endian(header, sample_rate, 4);
  // Bytes per second: 44,100 samples of 2 bytes make 88,200.
  append_little_endian(header, sample_rate * bytes_per_sample, 4);
  append_little_endian(header, bytes_per_sample, 2);
  append_little_endian(header, 16, 2);  // bits per sample
  header += "data";
  append_little_endian(header, data_size, 4);
  return header;
}

}  // namespace

// Entries scheduled before this call are not kept, so it has to come before the first sound.
void record_sound() { keep_played_entries(); }

std::string sound_log_csv() {
  std::string csv = "start,frequency,length\n";
  // The length column is the length as queued; stop_sound shortens only an entry's end, so a cut
  // entry still shows its full length here.
  for (const ScheduledEntry& scheduled : started_entries(host().now()))
    csv += std::to_string(scheduled.start / counts_per_player_tick) + ',' +
           std::to_string(scheduled.entry.frequency) + ',' + std::to_string(scheduled.entry.length) + '\n';
  return csv;
}

std::string sound_wav() {
  const TimerCount now = host().now();
  const std::int64_t samples = sample_at(now);
  // A RIFF file counts its bytes in 32 bits.
  if (samples > (0xFFFF'FFFFLL - 36) / 2)
    throw ProgramEnd{1, "the run is too long for a WAV file (it would pass 4 GiB)"};
  // The check above keeps this cast from losing bits, and leaves room for the 36 header bytes
  // added to it.
  std::string bytes = wav_header(static_cast<std::uint32_t>(samples * 2));
  const std::size_t header_size = bytes.size();
  bytes.resize(header_size + 2 * samples, '\0');  // silence until a tone is written over it
  std::vector<std::int16_t> tone;
  for (const ScheduledEntry& scheduled : started_entries(now)) {
    const std::int64_t first = sample_at(scheduled.start);
    // An entry still sounding ends after now; without the limit its samples would run past the end
    // of the buffer.
    const std::int64_t end = std::min(sample_at(scheduled.end), samples);
    // An entry cut as it started, or too short to reach the next sample, has nothing to write.
    if (end <= first) continue;
    tone.resize(end - first);
    // Offset 0, as the whole tone is rendered in one piece; SoundStream passes how far into the
    // tone it is.
    render_square_wave(scheduled.entry.frequency, 0, tone);
    for (std::size_t i = 0; i < tone.size(); ++i) put_sample(bytes, header_size + 2 * (first + i), tone[i]);
  }
  return bytes;
}

}  // namespace platform
