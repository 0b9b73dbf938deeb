#include "platform/script/recording_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/script/script.h"

namespace platform {

namespace {

[[noreturn]] void cannot_write(const std::string& path, int error) {
  throw ProgramEnd{1, "cannot write " + path + ": " + std::strerror(error)};
}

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
  const std::string temporary = path + ".part" + std::to_string(::getpid());
  descriptor_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor_ < 0) cannot_write(path, errno);
  const std::string head = "# Recorded by " + made_by + " on " + local_date_and_time() +
                           ".\n# Replay it with: turfwick-headless FILE, or turfwick --replay FILE\nstart " +
                           time_of_day_text(start_time_of_day) + "\n";
  if (!write_all(descriptor_, head) || std::rename(temporary.c_str(), path.c_str()) != 0) {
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
  if (!write_all(descriptor_, std::string(line).append("\n"))) cannot_write(path_, errno);
}

void RecordingFile::keys(std::int64_t tick, std::optional<TimerCount> within_tick,
                         const std::vector<std::string>& keys) {
  std::string line = "at ";
  line.append(std::to_string(tick));
  if (within_tick) line.append("+").append(std::to_string(*within_tick));
  line.append(" key");
  for (const auto& key : keys) line.append(" ").append(name_of_key(key));
  write_line(line);
}

void RecordingFile::stop(std::int64_t tick) {
  std::string line = "at ";
  line.append(std::to_string(tick)).append(" stop");
  write_line(line);
}

}  // namespace platform
