// A new file beside a target, under a random name and made by this call
// alone (O_CREAT|O_EXCL|O_NOFOLLOW: a link or anything planted at the name
// fails it), written, synced and then given the target's name. Until then
// it is removed when dropped, and by SIGINT, SIGTERM and SIGHUP once
// remove_partial_files_on_signals() has run.
#pragma once

#include <string>

namespace platform {

class TemporaryFile {
 public:
  // Throws FileRefusal when no such file can be made.
  explicit TemporaryFile(const std::string& target);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int descriptor() const { return descriptor_; }

  // 0, or the error that kept the bytes from being written whole and synced.
  int write_all(const std::string& bytes);

  // 0, or the error that kept the file from becoming the target: renamed
  // over it, or, with `only_if_new`, given its name only when nothing has it
  // (on a file system with links).
  int become(const std::string& target, bool only_if_new = false);

 private:
  std::string path_;
  int descriptor_ = -1;
  bool owned_ = true;  // the name is still this file's to remove
};

// Why a file cannot be made or written, in the system's words or ours.
struct FileRefusal {
  std::string reason;
};

// Writes all the bytes at the descriptor's place; 0, or the error.
int write_whole_buffer(int descriptor, const std::string& bytes);

void remove_partial_files_on_signals();

}  // namespace platform
