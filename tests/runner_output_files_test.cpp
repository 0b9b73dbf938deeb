// The runner's output files in a shared folder or as root: a target that is
// not a regular file, a name with a control byte, an empty name and an output
// naming the script or another output are refused before the run; a link
// planted at a temporary name is never followed; running out of memory while
// building a file and a signal during its write leave nothing behind; lines
// that never ran are named a few and counted.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support.h"

using testing_support::headless_command;
using testing_support::printable;
using testing_support::read_file;
using testing_support::run_headless;
using testing_support::run_shell;
using testing_support::sanitized;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string victim_text = "the victim's own bytes\n";

// The names in a folder, but for the runner's script and caught output.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "script.txt" && name != "stdout.txt" && name != "stderr.txt") names.insert(name);
  }
  return names;
}

enum class Planted { nothing, folder, fifo, link_to_victim, dangling_link, device };

// Makes what the case plants at "target"; false when it cannot be made here.
bool plant(Planted what, const fs::path& target) {
  switch (what) {
    case Planted::nothing:
      return true;
    case Planted::folder:
      return fs::create_directory(target);
    case Planted::fifo:
      return mkfifo(target.c_str(), 0666) == 0;
    case Planted::link_to_victim:
      fs::create_symlink("victim", target);
      return true;
    case Planted::dangling_link:
      fs::create_symlink("nowhere/at/all", target);
      return true;
    case Planted::device:  // the same device as /dev/null
      return mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  }
  return false;
}

}  // namespace

TEST(RunnerOutputFiles, ATargetThatIsNoRegularFileOrANameWithAControlByteIsRefusedBeforeTheRun) {
  const std::string long_name = "\x1b]0;" + std::string(20'000'000, 'x') + ".png";
  const struct {
    const char* name;
    Planted planted;
    std::string line;                    // the script's command at tick 1
    std::vector<std::string> arguments;  // or an option
    std::string message;
  } cases[] = {
      {"a folder", Planted::folder, "at 1 state target", {}, "cannot write target: a folder, not a regular file"},
      {"a FIFO", Planted::fifo, "", {"--wav", "target"}, "cannot write target: a FIFO, not a regular file"},
      {"a link", Planted::link_to_victim, "", {"--sound-log", "target"},
       "cannot write target: a symbolic link, not a regular file"},
      {"a dangling link", Planted::dangling_link, "at 1 state target", {},
       "cannot write target: a symbolic link, not a regular file"},
      {"a device", Planted::device, "at 1 palette target", {}, "cannot write target: a device, not a regular file"},
      {"a NUL", Planted::nothing, std::string("at 1 state victim\0.json", 23), {},
       "cannot write victim\\x00.json: the name holds a control byte"},
      {"a CR in the script", Planted::nothing, "at 1 snapshot a\rb.png", {},
       "cannot write a\\x0db.png: the name holds a control byte"},
      {"a CR in an option", Planted::nothing, "", {"--wav", "out\r.wav"},
       "cannot write out\\x0d.wav: the name holds a control byte"},
      {"a long name with control bytes", Planted::nothing, "at 1 snapshot " + long_name, {},
       "cannot write \\x1b]0;" + std::string(96, 'x') + "...: the name holds a control byte"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::ofstream(dir / "victim", std::ios::binary) << victim_text;
    if (!plant(c.planted, dir / "target")) {
      EXPECT_NE(geteuid(), 0u) << c.name << ": root could not plant it";
      continue;  // only root makes device nodes
    }
    const auto before = names_in(dir.path());
    const std::string script = "at 0 state early.json\n" + (c.line.empty() ? "" : c.line + "\n") + "at 2 stop\n";
    const auto result = run_headless(dir, script, c.arguments);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err.substr(0, 300);
    EXPECT_TRUE(printable(result.err)) << c.name;
    EXPECT_LT(result.err.size(), 400u) << c.name;
    EXPECT_EQ(names_in(dir.path()), before) << c.name << ": the run wrote something";
    EXPECT_EQ(read_file(dir / "victim"), victim_text) << c.name;
  }
}

TEST(RunnerOutputFiles, ALinkPlantedAtTheFormerTemporaryNameIsNeverFollowed) {
  TempDir dir;
  std::ofstream(dir / "victim", std::ios::binary) << victim_text;
  std::ofstream(dir / "script.txt") << "at 1 snapshot out.png\nat 1 state out.json\nat 2 stop\n";
  // The shell becomes the runner, so $$ is the runner's process id, which the
  // temporary names once were made of.
  const auto result = run_shell(dir, "ln -s victim out.png.part$$ && ln -s victim out.json.part$$ && exec " +
                                         headless_command + " script.txt");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir / "victim"), victim_text);
  EXPECT_EQ(read_file(dir / "out.png").substr(1, 3), "PNG");
  EXPECT_EQ(read_file(dir / "out.json").substr(0, 1), "{");
  // Nothing else: the planted links, and no temporary file of the run.
  std::set<std::string> expected = {"victim", "out.png", "out.json"};
  for (auto name : names_in(dir.path())) {
    if (fs::is_symlink(dir / name)) continue;
    EXPECT_TRUE(expected.count(name)) << name;
  }
}

TEST(RunnerOutputFiles, RunningOutOfMemoryWhileBuildingAWavIsOutOfMemoryWithStatus1) {
  if (sanitized) GTEST_SKIP() << "an address-space limit leaves a sanitizer no room";
  TempDir dir;
  std::ofstream(dir / "script.txt") << "at 150000 stop\n";
  // 150,000 ticks of sound as a WAV is about 730 MB.
  const auto result = run_shell(dir, "ulimit -v 400000 && " + headless_command + " --wav out.wav script.txt");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.err, "turfwick-headless: Out of memory\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
}

namespace {

// Starts the runner in the folder, writing a WAV of a long run; its id.
pid_t start_long_wav_run(const fs::path& folder) {
  std::ofstream(folder / "script.txt") << "at 60000 stop\n";  // a WAV of about 290 MB
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) == 0)
      execl(TURFWICK_HEADLESS, TURFWICK_HEADLESS, "--wav", "out.wav", "script.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Waits for a file ending in ".part" to be made in the watched folder.
bool temporary_file_made(int watch, std::string& name) {
  alignas(inotify_event) char buffer[4096];
  pollfd ready{watch, POLLIN, 0};
  while (poll(&ready, 1, 60'000) == 1) {
    const ssize_t got = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      name = event->len ? event->name : "";
      if (name.ends_with(".part")) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

}  // namespace

TEST(RunnerOutputFiles, ASignalDuringALongWriteRemovesTheTemporaryFile) {
  for (const int signal : {SIGTERM, SIGINT}) {
    // The runner is stopped as soon as its temporary file appears; should it
    // have finished writing by then, the case is tried again.
    bool caught_in_the_write = false;
    for (int attempt = 0; attempt < 3 && !caught_in_the_write; ++attempt) {
      TempDir dir;
      const int watch = inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      inotify_add_watch(watch, dir.path().c_str(), IN_CREATE);
      const pid_t runner = start_long_wav_run(dir.path());
      std::string name;
      const bool made = temporary_file_made(watch, name);
      kill(runner, SIGSTOP);
      close(watch);
      ASSERT_TRUE(made) << "no temporary file was made";
      caught_in_the_write = fs::exists(dir / name) && !fs::exists(dir / "out.wav");
      kill(runner, signal);
      kill(runner, SIGCONT);
      int status = 0;
      waitpid(runner, &status, 0);
      if (!caught_in_the_write) continue;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      EXPECT_EQ(names_in(dir.path()), std::set<std::string>{}) << strsignal(signal);
    }
    EXPECT_TRUE(caught_in_the_write) << strsignal(signal) << ": the write was never caught under way";
  }
}

TEST(RunnerOutputFiles, AnEmptyNameOrAnOutputNamingAnInputOrAnotherOutputIsRefusedBeforeTheRun) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;  // the script's command at tick 1, or none
    std::string message;
  } cases[] = {
      {"--wav ''", {"--wav", ""}, "", "--wav takes a file name, not an empty one"},
      {"--sound-log ''", {"--sound-log", ""}, "", "--sound-log takes a file name, not an empty one"},
      {"--end-screen ''", {"--end-screen", ""}, "", "--end-screen takes a file name, not an empty one"},
      {"--end-state ''", {"--end-state", ""}, "", "--end-state takes a file name, not an empty one"},
      {"--gif ''", {"--gif", ""}, "", "--gif takes a file name, not an empty one"},
      {"an output over the script", {"--end-state", "script.txt"}, "",
       "--end-state names the same file as the script: script.txt"},
      {"an output over the script by another name", {"--wav", "./sub/../script.txt"}, "",
       "--wav names the same file as the script"},
      {"two outputs at one file", {"--wav", "out", "--end-state", "./out"}, "",
       "--end-state names the same file as --wav: ./out"},
      {"a line over the script", {}, "at 1 state script.txt", "script.txt:2: line 2 names the same file as the script"},
      {"a line over an output", {"--wav", "out.png"}, "at 1 snapshot out.png",
       "--wav names the same file as line 2: out.png"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    const std::string script = "at 0 key a\n" + (c.line.empty() ? "" : c.line + "\n") + "at 2 stop\n";
    const auto result = run_headless(dir, script, c.arguments);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(read_file(dir / "script.txt"), script) << c.name;
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"sub"}) << c.name << ": the run wrote something";
  }
}

TEST(RunnerOutputFiles, LinesThatNeverRanAreNamedAFewAndCounted) {
  TempDir dir;
  std::string script = "at 0 stop\n";
  for (int i = 0; i < 100'000; ++i) script += "at 5 key a\n";
  const auto result = run_headless(dir, script);
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("lines 2, 3, 4, 5, 6 and 99995 more never ran"), std::string::npos) << result.err;
  EXPECT_LT(result.err.size(), 300u);
}
