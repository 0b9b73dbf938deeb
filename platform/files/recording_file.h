// A recording as it is made: a script of the runner's own language (see
// platform/script/script.h), written line by line as the session goes.
//
// The file is the recorder's alone: a second recorder of the same file is
// refused while the first holds its lock, and so is a target that is a
// link, a FIFO, a device or a folder. It first appears whole with its header
// and start line (made beside it, then given its name); every later line
// goes out in one write. When a write fails (a full disk, an I/O error) the
// torn end is cut back to the last whole line, the failure is told once and
// the session goes on unrecorded. So whenever the program ends, and however,
// the file is a complete script up to that moment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform {

class RecordingFile {
 public:
  // Creates the file with its header comment (`made_by`, the local date and
  // time) and the start time of day; throws ProgramEnd{1} when it cannot.
  // `tell` hears, as one line, why the recording stopped early.
  RecordingFile(const std::string& path, const std::string& made_by, TimerCount start_time_of_day,
                std::function<void(const std::string&)> tell);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // "at T key ..." or, within the tick, "at T+C key ...".
  void keys(std::int64_t tick, std::optional<TimerCount> within_tick, const std::vector<std::string>& keys);
  void stop(std::int64_t tick);  // "at T stop"

 private:
  void write_line(const std::string& line);  // ending in its newline

  std::string path_;
  std::function<void(const std::string&)> tell_;
  int descriptor_ = -1;
  long long whole_size_ = 0;  // the bytes up to the end of the last whole line
  std::int64_t last_tick_ = 0;
};

// Why a recorder could not take the file now, as RecordingFile would say
// it, or nothing: for a session that must know before it can start one.
std::optional<std::string> recording_refusal(const std::string& path);

}  // namespace platform
