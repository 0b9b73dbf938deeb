#include "platform/files/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {

namespace {

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file being written, for a signal handler to remove.
std::atomic<const char*> partial_file{nullptr};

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

extern "C" void remove_partial_file_and_end(int signal) {
  if (const char* path = partial_file.load()) ::unlink(path);
  ::raise(signal);  // the handler was reset: this ends the program as the signal would have
}

}  // namespace

int write_whole_buffer(int descriptor, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return ENOSPC;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

TemporaryFile::TemporaryFile(const std::string& target) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".turfwick-%08x%08x.part", random(), random());
    path_ = folder_of(target) + name;
    const EndingSignalsHeld held;
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) {
      partial_file = path_.c_str();
      return;
    }
    if (errno != EEXIST) break;
  }
  throw FileRefusal{std::strerror(errno)};
}

TemporaryFile::~TemporaryFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (owned_) {
    const EndingSignalsHeld held;
    ::unlink(path_.c_str());
    if (partial_file.load() == path_.c_str()) partial_file = nullptr;
  }
}

int TemporaryFile::write_all(const std::string& bytes) {
  if (const int error = write_whole_buffer(descriptor_, bytes)) return error;
  return ::fsync(descriptor_) == 0 ? 0 : errno;
}

int TemporaryFile::become(const std::string& target, bool only_if_new) {
  const EndingSignalsHeld held;
  if (only_if_new) {
    // A link fails on a name already taken, where a rename would replace it;
    // the temporary name stays this file's to remove. A file system with no
    // links (FAT) gets the rename.
    if (::link(path_.c_str(), target.c_str()) == 0) return 0;
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  owned_ = false;
  if (partial_file.load() == path_.c_str()) partial_file = nullptr;
  return 0;
}

void remove_partial_files_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_partial_file_and_end;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : ending_signals) sigaction(signal, &action, nullptr);
}

}  // namespace platform
