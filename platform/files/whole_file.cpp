/*
 * Both writers take the same road: judge the path, fill a TemporaryFile beside it, then have that
 * file become the target. Trouble arrives as a refusal reason, an error number or a thrown
 * FileRefusal, and cannot_write turns each into the one line the caller gets. An early return
 * drops the TemporaryFile, which removes the partial file.
 */
#include "platform/files/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/temporary_file.h"
#include "platform/host.h"
#include "platform/shown_text.h"

namespace platform {

namespace {

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + shown_path(path) + ": " + reason;
}

}  // namespace

const char* kind_of_file(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::optional<std::string> unwritable_reason(const std::string& path) {
  if (path.empty()) return "an empty file name";
  // The cast lets bytes from 0x80 up through where char is signed: the first byte of a UTF-8 é,
  // 0xC3, would otherwise count as -61 and be refused as below 0x20.
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the name holds a control byte";
  struct stat status;
  // lstat judges a link itself, not what it points to. A path it cannot look up gives no reason
  // here; a missing folder shows up when the temporary file is made.
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  if (!S_ISREG(status.st_mode)) return std::string(kind_of_file(status.st_mode)) + ", not a regular file";
  // Root may write anything: a file nobody may write is read-only for it too.
  if ((status.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return "read-only, left as it is";
  return std::nullopt;
}

std::string write_whole_file(const std::string& path, const std::string& bytes) {
  if (auto reason = unwritable_reason(path)) return cannot_write(path, *reason);
  try {
    TemporaryFile temporary(path);
    // A file replaced keeps who may read it.
    struct stat status;
    // Set on the temporary file, since the rename brings that file's mode along with its bytes.
    if (::stat(path.c_str(), &status) == 0) ::fchmod(temporary.descriptor(), status.st_mode & 07777);
    if (const int error = temporary.write_all(bytes)) return cannot_write(path, std::strerror(error));
    // The target may have changed while the bytes were made.
    if (auto reason = unwritable_reason(path)) return cannot_write(path, *reason);
    if (const int error = temporary.become(path)) return cannot_write(path, std::strerror(error));
  } catch (const FileRefusal& refusal) {
    return cannot_write(path, refusal.reason);
  }
  return {};
}

std::string write_new_whole_file(const std::string& path, const std::string& bytes, bool& taken) {
  struct stat status;
  // With lstat even a link that points nowhere counts as taken.
  taken = !path.empty() && ::lstat(path.c_str(), &status) == 0;
  if (taken) return cannot_write(path, "a file of that name is there already");
  if (auto reason = unwritable_reason(path)) return cannot_write(path, *reason);
  try {
    TemporaryFile temporary(path);
    if (const int error = temporary.write_all(bytes)) return cannot_write(path, std::strerror(error));
    if (const int error = temporary.become(path, true)) {
      // EEXIST means the name was given away after the lstat above; any other error leaves `taken`
      // false.
      taken = error == EEXIST;
      return cannot_write(path, taken ? "a file of that name is there already" : std::strerror(error));
    }
  } catch (const FileRefusal& refusal) {
    return cannot_write(path, refusal.reason);
  }
  return {};
}

void write_whole_file_or_end(const std::string& path, const std::string& bytes) {
  if (std::string failure = write_whole_file(path, bytes); !failure.empty()) throw ProgramEnd{1, std::move(failure)};
}

}  // namespace platform
