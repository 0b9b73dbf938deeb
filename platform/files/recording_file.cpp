#include "platform/files/recording_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/local_time.h"
#include "platform/files/temporary_file.h"
#include "platform/files/whole_file.h"
#include "platform/script/recording_lines.h"
#include "platform/shown_text.h"

namespace platform {

namespace {

[[noreturn]] void cannot_record(const std::string& path, const std::string& reason) {
  throw ProgramEnd{1, "cannot record to " + shown_path(path) + ": " + reason};
}

// The file already at the path, opened and locked so that no other recorder
// takes it while this one replaces it; -1 when there is none.
int lock_the_file_there(const std::string& path) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (auto reason = unwritable_reason(path)) cannot_record(path, *reason);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) return -1;
    if (descriptor < 0) cannot_record(path, std::strerror(errno));
    struct stat opened, named;
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(descriptor);
      cannot_record(path, "not a regular file");
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      ::close(descriptor);
      cannot_record(path, "another program is recording to it");
    }
    // Still the file the name leads to, and not one a recorder just replaced?
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      return descriptor;
    ::close(descriptor);
  }
  cannot_record(path, "it keeps changing");
}

}  // namespace

std::optional<std::string> recording_refusal(const std::string& path) {
  int there = -1;
  std::optional<std::string> refused;
  try {
    there = lock_the_file_there(path);
    TemporaryFile trial(path);  // the folder takes a new file
  } catch (const ProgramEnd& failed) {
    refused = failed.message;
  } catch (const FileRefusal& refusal) {
    refused = "cannot record to " + shown_path(path) + ": " + refusal.reason;
  }
  if (there >= 0) ::close(there);
  return refused;
}

RecordingFile::RecordingFile(const std::string& path, const std::string& made_by, TimerCount start_time_of_day,
                             std::function<void(const std::string&)> tell)
    : path_(path), tell_(std::move(tell)) {
  const std::string head = recording_head(made_by, local_time_text("%Y-%m-%d %H:%M:%S %z"), start_time_of_day);
  for (int attempt = 0; attempt < 10 && descriptor_ < 0; ++attempt) {
    const int replaced = lock_the_file_there(path);
    try {
      TemporaryFile temporary(path);
      // Locked before it has the name, so that no other recorder ever holds it.
      ::flock(temporary.descriptor(), LOCK_EX);
      if (const int error = temporary.write_all(head)) cannot_record(path, std::strerror(error));
      const int error = temporary.become(path, replaced < 0);
      if (error == 0) descriptor_ = ::dup(temporary.descriptor());
      if (replaced >= 0) ::close(replaced);
      if (error != 0 && error != EEXIST) cannot_record(path, std::strerror(error));
      // EEXIST: another recorder named its file first; take it again from the top.
    } catch (const FileRefusal& refusal) {
      if (replaced >= 0) ::close(replaced);
      cannot_record(path, refusal.reason);
    } catch (...) {
      if (replaced >= 0) ::close(replaced);
      throw;
    }
  }
  if (descriptor_ < 0) cannot_record(path, "another program is recording to it");
  ::lseek(descriptor_, 0, SEEK_END);
  whole_size_ = static_cast<long long>(head.size());
}

RecordingFile::~RecordingFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void RecordingFile::write_line(const std::string& line) {
  if (descriptor_ < 0) return;  // stopped by a failure: the session goes on unrecorded
  const std::string& whole = line;  // with its newline
  ssize_t wrote = 0;
  do wrote = ::write(descriptor_, whole.data(), whole.size());
  while (wrote < 0 && errno == EINTR);
  if (wrote == static_cast<ssize_t>(whole.size())) {
    whole_size_ += wrote;
    return;
  }
  const int error = wrote < 0 ? errno : ENOSPC;  // a short write: the disk filled in the middle
  // The torn end goes, so that the file ends at its last whole line.
  const bool cut = ::ftruncate(descriptor_, whole_size_) == 0;
  ::close(descriptor_);
  descriptor_ = -1;
  if (tell_)
    tell_("cannot write the recording " + shown_path(path_) + ": " + std::strerror(error) +
          (cut ? "; it ends at tick " + std::to_string(last_tick_) + ", and the game goes on unrecorded"
               : "; its last line may be torn, and the game goes on unrecorded"));
}

void RecordingFile::keys(std::int64_t tick, std::optional<TimerCount> within_tick,
                         const std::vector<std::string>& keys) {
  write_line(recording_keys_line(tick, within_tick, keys));
  if (descriptor_ >= 0) last_tick_ = tick;
}

void RecordingFile::stop(std::int64_t tick) {
  write_line(recording_stop_line(tick));
}

}  // namespace platform
