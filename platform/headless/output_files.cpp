#include "platform/headless/output_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/files/indexed_png.h"
#include "platform/shown_text.h"
#include "platform/host.h"

namespace platform {

namespace {

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file being written, for a signal handler to remove.
std::atomic<const char*> partial_file{nullptr};

[[noreturn]] void cannot_write(const std::string& path, const std::string& reason) {
  throw ProgramEnd{1, "cannot write " + shown_path(path) + ": " + reason};
}

const char* kind_of_file(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Holds the ending signals back while a temporary file comes or goes, so
// that the handler always knows whether there is one.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : ending_signals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A new file beside the target, made by this call alone: O_EXCL fails on
// anything already there, a planted link included.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char name[40];
      std::snprintf(name, sizeof name, ".turfwick-%08x%08x.part", random(), random());
      path_ = folder_of(target) + name;
      const EndingSignalsHeld held;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        partial_file = path_.c_str();
        return;
      }
      if (errno != EEXIST) break;
    }
    cannot_write(target, std::strerror(errno));
  }

  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (partial_file.load() == path_.c_str()) {
      const EndingSignalsHeld held;
      ::unlink(path_.c_str());
      partial_file = nullptr;
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // 0, or the error that kept the bytes from being written whole.
  int write_all(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return errno;
      done += static_cast<std::size_t>(wrote);
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0 ? 0 : errno;
  }

  // 0, or the error that kept the file from becoming the target.
  int rename_to(const std::string& target) {
    const EndingSignalsHeld held;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    partial_file = nullptr;
    return 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

extern "C" void remove_partial_file_and_end(int signal) {
  if (const char* path = partial_file.load()) ::unlink(path);
  ::raise(signal);  // the handler was reset: this ends the program as the signal would have
}

}  // namespace

std::optional<std::string> unwritable_reason(const std::string& path) {
  if (path.empty()) return "an empty file name";
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the name holds a control byte";
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    return std::string(kind_of_file(status.st_mode)) + ", not a regular file";
  return std::nullopt;
}

void write_file(const std::string& path, const std::string& bytes) {
  if (auto reason = unwritable_reason(path)) cannot_write(path, *reason);
  TemporaryFile temporary(path);
  if (const int error = temporary.write_all(bytes)) cannot_write(path, std::strerror(error));
  // The target may have changed since the run began.
  if (auto reason = unwritable_reason(path)) cannot_write(path, *reason);
  if (const int error = temporary.rename_to(path)) cannot_write(path, std::strerror(error));
}

void remove_partial_files_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_partial_file_and_end;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : ending_signals) sigaction(signal, &action, nullptr);
}

std::string screen_png(const Screen& screen) {
  auto png = indexed_png(screen.pixels, screen.palette);
  if (!png) throw ProgramEnd{1, "cannot encode the screen as PNG"};
  return std::move(*png);
}

std::string palette_text(const Palette& palette) {
  std::string out;
  for (int i = 0; i < 256; ++i) {
    out += std::to_string(i) + ' ' + std::to_string(palette[i].red) + ' ' + std::to_string(palette[i].green) +
           ' ' + std::to_string(palette[i].blue) + '\n';
  }
  return out;
}

}  // namespace platform
