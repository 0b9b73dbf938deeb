// Loaded into a program with LD_PRELOAD by a window test: while no file is at
// the path in TURFWICK_HELD_SYNC, every fsync is held, as a disk under a
// heavy load of other writes holds it, and PATH.held says that one is.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

extern "C" int fsync(int descriptor) {
  if (const char* release = std::getenv("TURFWICK_HELD_SYNC")) {
    struct stat status;
    if (::stat(release, &status) != 0) {
      const std::string held = std::string(release) + ".held";
      ::close(::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      const timespec moment{0, 10'000'000};
      while (::stat(release, &status) != 0) ::nanosleep(&moment, nullptr);
    }
  }
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  return real(descriptor);
}
