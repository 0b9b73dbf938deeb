// The runner's files and the soak's runs stay byte for byte what the game
// made when the fixtures of tests/outputs were written: work on speed may not
// move one pixel, tick or sound entry. A difference names the case and the
// file; the states are kept whole, so a changed one shows the variable.
//
// TURFWICK_WRITE_OUTPUTS=1 in the environment writes the fixtures afresh from
// the build under test instead (only when the game is meant to change).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/soak/whole_run.h"
#include "tests/support.h"

using testing_support::read_file;
using testing_support::TempDir;

namespace {

// The path is fixed when the test is built, so the working directory does not matter, and writing
// mode changes the source tree itself.
const std::filesystem::path fixtures = std::filesystem::path(TURFWICK_SOURCE_DIR) / "tests" / "outputs";

// Only the exact value 1 turns writing on; unset, empty, "0" or "true" all leave the tests
// comparing. The null check comes first because a string cannot be built from a null pointer.
bool writing() {
  const char* write = std::getenv("TURFWICK_WRITE_OUTPUTS");
  return write && std::string(write) == "1";
}

// The name serves as script file name, fixture folder and GoogleTest parameter name, so it must be
// unique and hold only letters, digits and underscores.
struct RunnerCase {
  std::string name;
  std::vector<std::string> arguments;
};

// GoogleTest finds this overload by the argument's type and shows the case by name in its
// messages.
void PrintTo(const RunnerCase& c, std::ostream* out) { *out << c.name; }

std::vector<RunnerCase> runner_cases() {
  std::vector<RunnerCase> cases;
  std::ifstream list(fixtures / "cases.txt");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Words are split at white space with no quoting, so an argument cannot hold a space: "walk
    // --wav out.wav" gives the name walk and two arguments.
    std::istringstream words(line);
    RunnerCase c;
    words >> c.name;
    for (std::string argument; words >> argument;) c.arguments.push_back(argument);
    cases.push_back(c);
  }
  return cases;
}

// FNV-1a, printed as 16 hex digits.
std::string digest_of(const std::string& bytes) {
  std::uint64_t digest = 0xCBF29CE484222325u;
  // The byte is unsigned so that values from 0x80 up are not sign-extended into the upper bits.
  // The product wraps modulo 2^64, which the hash relies on.
  for (const unsigned char byte : bytes) digest = (digest ^ byte) * 0x100000001B3u;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

bool kept_whole(const std::filesystem::path& file) { return file.extension() == ".json"; }

// "NAME SIZE DIGEST" for every file the run wrote, by name, and its status.
std::map<std::string, std::string> describe(const std::filesystem::path& folder, int status) {
  // The exit status is kept as one more entry, so it is compared, written and read like a file's
  // line. As it has no .json extension, it is never taken for a file to copy.
  std::map<std::string, std::string> lines{{"(status)", std::to_string(status)}};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // These three belong to the way the runner is started, not to its outputs.
    if (name == "script.txt" || name == "stdout.txt" || name == "stderr.txt") continue;
    const std::string bytes = read_file(entry.path());
    lines[name] = std::to_string(bytes.size()) + " " + digest_of(bytes);
  }
  return lines;
}

std::map<std::string, std::string> read_description(const std::filesystem::path& file) {
  std::map<std::string, std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The first space ends the name and the rest is the value, so a file name with a space would
    // not survive the round trip. A file that cannot be opened gives an empty map, which the
    // callers treat as a missing fixture.
    const auto space = line.find(' ');
    if (space != std::string::npos) lines[line.substr(0, space)] = line.substr(space + 1);
  }
  return lines;
}

void write_description(const std::filesystem::path& file, const std::map<std::string, std::string>& lines) {
  std::ofstream out(file);
  for (const auto& [name, line] : lines) out << name << ' ' << line << '\n';
}

// The first line where two texts part, for a readable failure.
std::string first_difference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string left, right;
  for (int line = 1;; ++line) {
    const bool more_left = static_cast<bool>(std::getline(a, left));
    const bool more_right = static_cast<bool>(std::getline(b, right));
    if (!more_left && !more_right) return "no line differs";
    // The flags matter when one text is longer: an extra empty line equals the other side's empty
    // string. A side that has ended is shown as empty, since a failed getline can leave the
    // previous line in place. Texts that differ only in a final newline give "no line differs".
    if (left != right || more_left != more_right)
      return "line " + std::to_string(line) + ": expected '" + (more_left ? left : "") + "', got '" +
             (more_right ? right : "") + "'";
  }
}

class SameRunnerOutputs : public testing::TestWithParam<RunnerCase> {};

}  // namespace

TEST_P(SameRunnerOutputs, EveryFileIsAsBefore) {
  const RunnerCase& c = GetParam();
  TempDir dir;
  const auto result = testing_support::run_headless(dir, read_file(fixtures / "scripts" / (c.name + ".txt")), c.arguments);
  const auto actual = describe(dir.path(), result.status);
  const auto expected_folder = fixtures / "expected" / c.name;

  if (writing()) {
    // Clearing the folder drops files the run no longer writes, and copy_file would fail on a
    // state that is already there.
    std::filesystem::remove_all(expected_folder);
    std::filesystem::create_directories(expected_folder);
    write_description(expected_folder / "files.txt", actual);
    for (const auto& [name, line] : actual)
      if (kept_whole(name)) std::filesystem::copy_file(dir / name, expected_folder / name);
    return;
  }
  const auto expected = read_description(expected_folder / "files.txt");
  // A written description holds at least the status line, so an empty one means the fixture is
  // absent.
  ASSERT_FALSE(expected.empty()) << "no fixture for " << c.name;
  // Differences are added as failures without stopping, so one run lists every file that changed.
  // The loop after this one looks the other way, for files the fixture does not know.
  for (const auto& [name, line] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << c.name << ": " << name << " was not written";
      continue;
    }
    if (found->second == line) continue;
    std::string detail;
    if (kept_whole(name))
      detail = ": " + first_difference(read_file(expected_folder / name), read_file(dir / name));
    ADD_FAILURE() << c.name << ": " << name << " differs (size and digest " << found->second << ", expected "
                  << line << ")" << detail;
  }
  for (const auto& [name, line] : actual)
    EXPECT_TRUE(expected.count(name)) << c.name << ": " << name << " is new";
}

INSTANTIATE_TEST_SUITE_P(Scripts, SameRunnerOutputs, testing::ValuesIn(runner_cases()),
                         [](const testing::TestParamInfo<RunnerCase>& info) { return info.param.name; });

namespace {

constexpr int soak_seeds = 32;
constexpr int seeds_per_part = 8;

std::string describe(const soak::RunFigures& run) {
  char text[160];
  // The longest possible line is 133 characters, so 160 hold it. Of a failure only the fact is
  // recorded, not its text.
  std::snprintf(text, sizeof text, "ticks %lld keys %lld digest %016llx pictures %016llx sounds %016llx %s",
                static_cast<long long>(run.counts.ticks), static_cast<long long>(run.counts.keys_pressed),
                static_cast<unsigned long long>(run.digest), static_cast<unsigned long long>(run.pictures),
                static_cast<unsigned long long>(run.sounds), run.failure.empty() ? "quit" : "failed");
  return text;
}

class SameSoakRuns : public testing::TestWithParam<int> {};

}  // namespace

// The first soak batch's seeds, a part at a time.
TEST_P(SameSoakRuns, EveryRunIsAsBefore) {
  std::map<std::string, std::string> actual;
  // Part 2, for example, runs seeds 16 to 23. Each part has its own file, so parts run side by
  // side do not overwrite each other.
  for (int seed = GetParam() * seeds_per_part; seed < (GetParam() + 1) * seeds_per_part; ++seed)
    actual[std::to_string(seed)] = describe(soak::run_whole_program(static_cast<std::uint64_t>(seed)));
  const auto file = fixtures / "expected" / "soak" / ("seeds_" + std::to_string(GetParam()) + ".txt");

  if (writing()) {
    std::filesystem::create_directories(file.parent_path());
    write_description(file, actual);
    return;
  }
  const auto expected = read_description(file);
  // A missing file reads as 0 entries against 8 and stops here.
  ASSERT_EQ(expected.size(), actual.size()) << file;
  for (const auto& [seed, line] : expected) EXPECT_EQ(actual[seed], line) << "soak seed " << seed;
}

// The end of the range is excluded: 32 / 8 gives parts 0 to 3.
INSTANTIATE_TEST_SUITE_P(FirstBatch, SameSoakRuns, testing::Range(0, soak_seeds / seeds_per_part));
