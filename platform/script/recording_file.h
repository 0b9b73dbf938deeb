// A recording as it is made: a script of the runner's own language (see
// script.h), written line by line as the session goes. The file first
// appears whole with its header and start line (written beside it, then
// renamed); every later line goes out in one write, so whenever the program
// ends, and however, the file is a complete script up to that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform {

class RecordingFile {
 public:
  // Creates the file with its header comment (`made_by`, the local date and
  // time) and the start time of day; throws ProgramEnd{1} when it cannot.
  RecordingFile(const std::string& path, const std::string& made_by, TimerCount start_time_of_day);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // "at T key ..." or, within the tick, "at T+C key ...".
  void keys(std::int64_t tick, std::optional<TimerCount> within_tick, const std::vector<std::string>& keys);
  void stop(std::int64_t tick);  // "at T stop"

 private:
  void write_line(const std::string& line);

  std::string path_;
  int descriptor_ = -1;
};

}  // namespace platform
