// Every writer of files, in a folder others may plant things in: the whole
// files every program writes (screenshots, settings, the end files, the
// runner's outputs), the window's recordings and the settings' change. Each
// case plants something at the target and every writer must refuse it in one
// line, leaving the target, the victim of a link and the folder as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/files/recording_file.h"
#include "platform/files/whole_file.h"
#include "platform/sdl/settings.h"
#include "tests/small_disk.h"
#include "tests/support.h"

using testing_support::printable;
using testing_support::read_file;
using testing_support::SmallDisk;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

const std::string victim_text = "the victim's own bytes\n";
// Written as a settings line, with a volume other than the 70 the settings writer asks for, so a
// change that got through would show.
const std::string old_text = "volume = 20\n";

// Each writer as one call: empty when it wrote, else its one line.
struct Writer {
  const char* name;
  // Takes the path as a string and never throws ProgramEnd, so the tests can treat all three
  // writers alike.
  std::function<std::string(const std::string& path)> write;
};

const Writer writers[] = {
    {"a whole file", [](const std::string& path) { return platform::write_whole_file(path, "new bytes\n"); }},
    {"a recording",
     [](const std::string& path) {
       // A recording reports failure by throwing ProgramEnd. The stop is inside the try too, since
       // a write may fail only at the end, and either message becomes the returned line.
       try {
         platform::RecordingFile recording(path, "a test", 0, {});
         recording.stop(1);
       } catch (const platform::ProgramEnd& end) {
         return end.message;
       }
       return std::string();
     }},
    {"a change of the settings",
     [](const std::string& path) {
       platform::sdl::Settings louder;
       louder.volume = 70;
       return platform::sdl::change_settings(path, {}, louder);
     }},
};

enum class Planted { link_to_victim, dangling_link, old_temporary_names, folder, fifo, device, read_only, full_disk };

// Paths relative to the folder, subfolders included. Comparing the sets from before and after a
// write shows any temporary file left behind and anything removed.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.insert(entry.path().lexically_relative(folder));
  return names;
}

}  // namespace

// Runs every writer against every case, each in a new folder, so nothing planted for one pair can
// affect the next.
TEST(FileWriters, WhatIsPlantedAtATargetIsRefusedInOneLineAndLeftAsItWas) {
  const struct {
    const char* name;
    Planted planted;
    std::string message;  // empty: the writer must write the target
  } cases[] = {
      {"a link to a victim", Planted::link_to_victim, "a symbolic link, not a regular file"},
      {"a dangling link", Planted::dangling_link, "a symbolic link, not a regular file"},
      {"links at the old temporary names", Planted::old_temporary_names, ""},
      {"a folder", Planted::folder, "a folder, not a regular file"},
      {"a FIFO", Planted::fifo, "a FIFO, not a regular file"},
      {"a device", Planted::device, "a device, not a regular file"},
      {"a read-only file", Planted::read_only, "read-only, left as it is"},
      {"a full disk", Planted::full_disk, "No space left on device"},
  };
  for (const auto& writer : writers) {
    for (const auto& c : cases) {
      const std::string name = std::string(writer.name) + ", " + c.name;
      TempDir dir;
      // Declared after dir and so destroyed before it, while the mount point inside dir still
      // exists.
      std::optional<SmallDisk> disk;
      fs::path folder = dir.path();
      if (c.planted == Planted::full_disk) {
        disk.emplace(dir / "disk", "256k");
        if (!disk->mounted()) {
          // Mounting needs privileges, so an ordinary user skips this case, while for root a
          // failed mount is a test failure.
          EXPECT_NE(geteuid(), 0u) << name << ": root could not mount a tmpfs";
          continue;
        }
        folder = dir / "disk";
      }
      // Written before anything is planted, and before the disk is filled, while there is still
      // room for it.
      std::ofstream(folder / "victim", std::ios::binary) << victim_text;
      const fs::path target = folder / "target";
      switch (c.planted) {
        case Planted::link_to_victim:
          // A relative link resolves from its own folder, so this leads to the victim beside it.
          fs::create_symlink("victim", target);
          break;
        case Planted::dangling_link:
          fs::create_symlink("nowhere/at/all", target);
          break;
        case Planted::old_temporary_names:
          // The writers run in this process, so getpid() gives the number such a temporary name
          // would carry. A writer that opened that name and followed the link would overwrite the
          // victim. The target itself doesn't exist here, and the write must succeed.
          fs::create_symlink("victim", target.string() + ".part" + std::to_string(getpid()));
          break;
        case Planted::folder:
          fs::create_directory(target);
          break;
        case Planted::fifo:
          // Nobody reads this FIFO, so a plain blocking open for writing would hang the test
          // instead of failing it.
          ASSERT_EQ(mkfifo(target.c_str(), 0666), 0);
          break;
        case Planted::device:  // the same device as /dev/null; only root makes one
          // The continue belongs to the loop over the cases: without the right to make a device,
          // this case is skipped.
          if (mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) continue;
          break;
        case Planted::read_only:
          std::ofstream(target, std::ios::binary) << old_text;
          // Root may write despite these permissions, so when the tests run as root the refusal
          // has to come from the writer looking at the mode, not from a failed open.
          fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
          break;
        case Planted::full_disk:
          std::ofstream(target, std::ios::binary) << old_text;
          // Filled only once the old text is in place; the writer then finds no room for the new
          // bytes and must leave the old ones whole.
          disk->fill();
          break;
      }
      // symlink_status doesn't follow links, so a link replaced by a regular file shows up as a
      // changed type.
      const auto type_before = fs::symlink_status(target).type();
      const auto names_before = names_in(folder);
      const std::string said = writer.write(target.string());
      EXPECT_EQ(read_file(folder / "victim"), victim_text) << name;
      // Here the target is new, so the checks below, which expect an unchanged folder, don't
      // apply.
      if (c.message.empty()) {
        EXPECT_EQ(said, "") << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << name;
        continue;
      }
      EXPECT_NE(said.find(c.message), std::string::npos) << name << ": " << said;
      EXPECT_NE(said.find("target"), std::string::npos) << name << ": " << said;
      EXPECT_TRUE(printable(said) && said.find('\n') == std::string::npos) << name << ": " << said;
      EXPECT_EQ(fs::symlink_status(target).type(), type_before) << name;
      EXPECT_EQ(names_in(folder), names_before) << name << ": something was left beside it";
      // Only these two targets hold text of their own. Reading the FIFO would block, and the
      // link's victim is checked above.
      if (c.planted == Planted::read_only || c.planted == Planted::full_disk) {
        EXPECT_EQ(read_file(target), old_text) << name;
      }
    }
  }
}

// The names hold a carriage return and an escape byte. The refusal may mention the name, but must
// stay printable, so that the raw bytes don't reach a terminal.
TEST(FileWriters, AnEmptyNameOrANameWithAControlByteIsRefused) {
  TempDir dir;
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {"", "an empty file name"},
      {(dir / "a\rb").string(), "the name holds a control byte"},
      {(dir / "\x1b]0;title").string(), "the name holds a control byte"},
  };
  for (const auto& writer : writers) {
    for (const auto& c : cases) {
      const std::string said = writer.write(c.path);
      EXPECT_NE(said.find(c.message), std::string::npos) << writer.name << ": " << said;
      EXPECT_TRUE(printable(said)) << writer.name << ": " << said;
    }
  }
  // Checked once after all the writers: a file made under either bad name by any of them would
  // still be here.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}
