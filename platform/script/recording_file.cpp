/*
 * Keeps one descriptor open on the recording from construction to destruction. The constructor
 * writes the head to a temporary file and renames it; the descriptor follows the file through the
 * rename, so write_line goes on in the file under its final name. Failures are thrown as
 * ProgramEnd with status 1.
 */
#include "platform/script/recording_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/script/recording_lines.h"

namespace platform {

namespace {

[[noreturn]] void cannot_write(const std::string& path, int error) {
  throw ProgramEnd{1, "cannot write " + path + ": " + std::strerror(error)};
}

// One write may take only part of the bytes, so the loop goes on from `done`; a call interrupted
// by a signal is tried again.
bool write_all(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string local_date_and_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

}  // namespace

RecordingFile::RecordingFile(const std::string& path, const std::string& made_by, TimerCount start_time_of_day)
    : path_(path) {
  // The process id keeps two programs that record to one path from writing to the same temporary
  // file.
  const std::string temporary = path + ".part" + std::to_string(::getpid());
  descriptor_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor_ < 0) cannot_write(path, errno);
  const std::string head = recording_head(made_by, local_date_and_time(), start_time_of_day);
  if (!write_all(descriptor_, head) || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // close and remove may change errno, so the cause is kept before them.
    const int error = errno;
    ::close(descriptor_);
    descriptor_ = -1;
    std::remove(temporary.c_str());
    cannot_write(path, error);
  }
}

RecordingFile::~RecordingFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void RecordingFile::write_line(const std::string& line) {
  if (!write_all(descriptor_, line)) cannot_write(path_, errno);
}

void RecordingFile::keys(std::int64_t tick, std::optional<TimerCount> within_tick,
                         const std::vector<std::string>& keys) {
  write_line(recording_keys_line(tick, within_tick, keys));
}

void RecordingFile::stop(std::int64_t tick) { write_line(recording_stop_line(tick)); }

}  // namespace platform
