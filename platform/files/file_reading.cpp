/*
 * Reads a file or an open descriptor into memory, up to a limit. read_regular_file opens the name,
 * checks kind and size on the open descriptor, then leaves the reading to read_descriptor. System
 * errors come back as words in `problem`, and `text` is then empty.
 */
#include "platform/files/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/whole_file.h"

namespace platform {

// Rounds down: 1536 bytes give "1 KiB".
std::string size_text(std::size_t bytes) {
  return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

FileRead read_descriptor(int descriptor, std::size_t largest) {
  FileRead read;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.problem = std::strerror(errno);
      break;
    }
    if (got == 0) break;
    // Checked before appending, so the text never outgrows the limit; exactly `largest` bytes
    // still pass.
    if (read.text.size() + static_cast<std::size_t>(got) > largest) {
      read.problem = "larger than " + size_text(largest);
      break;
    }
    read.text.append(buffer, static_cast<std::size_t>(got));
  }
  if (!read.problem.empty()) read.text.clear();
  return read;
}

FileRead read_regular_file(const std::string& path, std::size_t largest) {
  FileRead read;
  // Not blocking: a FIFO opens at once, and is then refused.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    // ENOTDIR counts too: when "a" is a plain file, nothing can have the name "a/b".
    read.missing = errno == ENOENT || errno == ENOTDIR;
    read.problem = std::strerror(errno);
    return read;
  }
  struct stat status;
  // Asks about the file already open, so the file checked is the file read, even if the name
  // changes hands meanwhile.
  if (::fstat(descriptor, &status) != 0) {
    read.problem = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    read.problem = std::string(kind_of_file(status.st_mode)) + ", not a regular file";
  } else if (static_cast<std::size_t>(status.st_size) > largest) {
    read.problem = "larger than " + size_text(largest);
  } else {
    ::fcntl(descriptor, F_SETFL, 0);
    // The limit is applied again while reading, as the file may have grown since fstat.
    read = read_descriptor(descriptor, largest);
  }
  ::close(descriptor);
  return read;
}

}  // namespace platform
