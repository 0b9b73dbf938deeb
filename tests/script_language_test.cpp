// The script language as people write it and recordings write it: key names,
// quoted file names, the start line, keys within a tick, and the stepped
// clock that hands those keys over.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless_host.h"
#include "platform/script/script.h"
#include "tests/support.h"

using platform::key_from_name;
using platform::parse_script;
using platform::Script;
using platform::ScriptError;
using testing_support::read_file;
using testing_support::run_headless;
using testing_support::TempDir;

namespace {

// Gives a refusal as "LINE: message" and an accepted text as an empty string, so one string
// comparison covers both outcomes.
std::string parse_error(const std::string& text) {
  const auto parsed = parse_script(text, 1000);
  const auto* error = std::get_if<ScriptError>(&parsed);
  return error ? std::to_string(error->line) + ": " + error->what : "";
}

// A refused text fails the test with the parser's own message, but the caller still gets an empty
// Script and runs on, so code that then indexes the commands may find none.
Script parsed(const std::string& text) {
  auto result = parse_script(text, 1000);
  EXPECT_TRUE(std::holds_alternative<Script>(result)) << parse_error(text);
  return std::holds_alternative<Script>(result) ? std::get<Script>(result) : Script{};
}

}  // namespace

TEST(ScriptKeys, NamesAreReadWithoutRegardToCaseAndAsTheKeyTableSpellsThem) {
  // Built from a count and a character, because a string made from the literal "\0" would stop at
  // the zero byte and be empty. Adding char(73) gives the two-byte text of PgUp.
  const std::string zero(1, '\0');
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"Enter", "\r"},           {"RETURN", "\r"},          {"return", "\r"},          {"Esc", "\x1b"},
      {"PgUp", zero + char(73)}, {"PgDn", zero + char(81)}, {"HOME", zero + char(71)}, {"Space", " "},
      {"CHAR:65", "A"},          {"Scan:59", zero + char(59)},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
  // A single character is itself.
  EXPECT_EQ(key_from_name("A"), "A");
  EXPECT_EQ(key_from_name("a"), "a");
}

TEST(ScriptKeys, EveryKeyTextHasANameThatReadsBackAsIt) {
  for (int code = 1; code < 256; ++code) {
    const std::string key(1, static_cast<char>(code));
    EXPECT_EQ(key_from_name(platform::name_of_key(key)), key) << code;
  }
  for (int code = 0; code < 256; ++code) {
    // The braces matter: they list two characters. In round brackets the same values would mean
    // zero copies of the second character, an empty string.
    const std::string key{'\0', static_cast<char>(code)};
    EXPECT_EQ(key_from_name(platform::name_of_key(key)), key) << code;
  }
  EXPECT_EQ(platform::name_of_key("#"), "char:35");  // a name never starts a comment
}

TEST(ScriptKeys, ARefusedNameSaysWhy) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"at 1 key shift", "unknown key name 'shift'; the names are enter, return, esc, space, home, up, pgup"},
      {"at 1 key char:0", "char:N takes a whole number from 1 to 255"},
      {"at 1 key char:256", "char:N takes a whole number from 1 to 255"},
      {"at 1 key scan:300", "scan:N takes a whole number from 0 to 255"},
      {"at 1 key scan:x", "scan:N takes a whole number from 0 to 255"},
  };
  for (const auto& c : cases) EXPECT_NE(parse_error(c.line).find(c.message), std::string::npos) << parse_error(c.line);
}

// Limits are tried from both sides: 1193181 counts after a second pass and 1193182, a whole
// second, do not; 65535 counts after a tick pass and 65536 do not. The first case begins with the
// UTF-8 byte order mark, which must not be taken as part of the first command.
TEST(ScriptLanguage, ReadsWhatPeopleWriteAndRefusesWhatCannotRun) {
  const struct {
    const char* text;
    const char* refusal;  // empty when the script is fine
  } cases[] = {
      {"\xEF\xBB\xBF" "at 1 key enter\n", ""},
      {"at 1 snapshot \"my shots/first #1.png\" # a comment\n", ""},
      {"at 1 snapshot Shot.PNG\n", ""},
      {"at 1 snapshot shot.gif\n", "1: a snapshot is a PNG: its file name must end in .png, not 'shot.gif'"},
      {"at 1 snapshot \"open.png\n", "1: a quote '\"' is not closed"},
      {"at 1 snapshot \"\"\n", "1: 'snapshot' needs exactly one file name"},
      {"start 23:59:59+1193181\nat 1 key up\n", ""},
      {"start 23:59:59+1193182\n", "1: 'start' takes a time of day"},
      {"at 1 key up\nstart 12:00:00\n", "2: 'start' comes once, before any 'at'"},
      {"at 4+65535 key up\n", ""},
      {"at 4+65536 key up\n", "1: the counts after tick in '4+65536' are not a whole number from 0 to 65535"},
      {"at 4+5 stop\n", "1: only 'key' can come within a tick"},
  };
  for (const auto& c : cases) {
    const std::string error = parse_error(c.text);
    // An empty refusal needs its own branch, because find("") succeeds on every string and would
    // let a refused script pass.
    if (*c.refusal == '\0')
      EXPECT_EQ(error, "") << c.text;
    else
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.text << " gave " << error;
  }
  EXPECT_EQ(parsed("at 1 snapshot \"my shots/first #1.png\"\n").commands.at(0).path, "my shots/first #1.png");
}

// The lines stand in the reverse of their time order: d is at 4+9, c at 5+0, b at 5+20 and a at
// 5+300. The commands must come out sorted by tick and then by counts to give "dcba".
TEST(ScriptLanguage, KeysWithinATickComeAfterThoseAtItInTheOrderOfTheirCounts) {
  const Script script = parsed("start 01:02:03+45\nat 5+300 key a\nat 5+20 key b\nat 5 key c\nat 4+9 key d\n");
  ASSERT_EQ(script.start, (3600 + 2 * 60 + 3) * platform::timer_hz + 45);
  std::string order;
  for (const auto& command : script.commands) order += command.keys.at(0);
  EXPECT_EQ(order, "dcba");
  EXPECT_EQ(script.commands[3].within_tick, 300);
}

TEST(ScriptLanguage, TimesOfDayReadBackExactly) {
  // The edges come first: the first and last counts of the first second and the last count of the
  // day. The final value falls inside a second: 10346 whole seconds, or 02:52:26, and 1017929
  // counts.
  for (const platform::TimerCount counts : {0LL, 1LL, 1'193'181LL, 86'399LL * 1'193'182 + 1'193'181, 12'345'678'901LL}) {
    const std::string text = platform::time_of_day_text(counts);
    EXPECT_EQ(platform::parse_time_of_day(text), counts) << text;
  }
  // A fraction is two digits of hundredths, so .50 is half of 1193182 counts, 596591, and .5 is
  // refused. Counts after the + may not be negative.
  EXPECT_EQ(platform::parse_time_of_day("12:00:00.50"), 12 * 3600 * 1'193'182LL + 596'591);
  EXPECT_EQ(platform::parse_time_of_day("12:00:00+-1"), std::nullopt);
  EXPECT_EQ(platform::parse_time_of_day("12:00:00.5"), std::nullopt);
}

TEST(SteppedClock, AKeyWithinATickEndsAWaitThatAKeyMayEndAtItsMoment) {
  testing_support::VirtualRun run("12:00:00.00");
  auto& host = run.host;
  host.wait(3 * platform::counts_per_tick, false);  // ticks 1 to 3 reached
  const platform::TimerCount tick_moment = host.now() - host.since_tick();
  const platform::TimerCount key_at = tick_moment + 40'000;
  ASSERT_LT(host.since_tick(), 30'000);
  int offers = 0;
  // The host calls this for a wait that a key may end, giving the moment the wait would run to.
  // The answer is the moment of the key, already pressed, or nothing when the key falls at or
  // after that end.
  host.on_key_wait = [&](platform::TimerCount until) -> std::optional<platform::TimerCount> {
    ++offers;
    if (key_at >= until) return std::nullopt;
    host.press("x");
    return key_at;
  };
  // A wait no key may end is not offered keys; one that may is ended by them.
  host.wait(tick_moment + 30'000, false);
  EXPECT_EQ(offers, 0);
  // Ten ticks are allowed, but the clock must stop at the key, still 40000 counts into the same
  // tick. Running on to a later tick would make since_tick() start over.
  host.wait(host.now() + 10 * platform::counts_per_tick, true);
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(host.now(), key_at);
  EXPECT_EQ(host.since_tick(), 40'000);
  EXPECT_EQ(host.take_key(), "x");
}

TEST(HeadlessRunner, MaxTicksTruncatesAScriptAndNamesTheLinesThatNeverRan) {
  TempDir dir;
  // Tick 15 lies between the first two commands, so a.png is written and the lines for ticks 20
  // and 30 are the ones named.
  const auto result = run_headless(dir, "at 10 snapshot a.png\nat 20 snapshot b.png\nat 30 stop\n", {"--max-ticks", "15"});
  EXPECT_EQ(result.status, 3);
  EXPECT_TRUE(std::filesystem::exists(dir / "a.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
  EXPECT_NE(result.err.find("script.txt: lines 2 and 3 never ran"), std::string::npos) << result.err;
}

TEST(HeadlessRunner, TheScriptsStartLineSetsTheClockAndTheCommandLineWins) {
  const std::string keys = "at 30 key enter\nat 60 key enter\nat 100 key enter\nat 200 state state.json\nat 200 stop\n";
  TempDir by_line, by_option, both, other;
  // These checks are fatal, since the comparisons below need the state files of finished runs. The
  // first three runs must all start at 07:08:09+1234: by line, by option, and by option over a
  // different line.
  ASSERT_EQ(run_headless(by_line, "start 07:08:09+1234\n" + keys).status, 0);
  ASSERT_EQ(run_headless(by_option, keys, {"--start", "07:08:09+1234"}).status, 0);
  ASSERT_EQ(run_headless(both, "start 17:00:00\n" + keys, {"--start", "07:08:09+1234"}).status, 0);
  ASSERT_EQ(run_headless(other, "start 17:00:00\n" + keys).status, 0);
  EXPECT_EQ(read_file(by_line / "state.json"), read_file(by_option / "state.json"));
  EXPECT_EQ(read_file(both / "state.json"), read_file(by_option / "state.json"));
  // The line alone is another game.
  EXPECT_NE(read_file(other / "state.json"), read_file(by_option / "state.json"));
}

TEST(HeadlessRunner, TheEndFilesAreTheScreenAndStateAsTheRunEnds) {
  TempDir dir;
  const auto result =
      run_headless(dir, "at 40 state at40.json\nat 40 stop\n", {"--end-screen", "end.screen", "--end-state", "end.json"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir / "end.json"), read_file(dir / "at40.json"));
  const std::string bytes = read_file(dir / "end.screen");
  // One byte for each of 320 x 200 pixels, 64000, then three for each of 256 colours: 64768 in
  // all. Colour 15 therefore starts at 64045.
  ASSERT_EQ(bytes.size(), 320u * 200 + 256 * 3);
  EXPECT_EQ(bytes.substr(64'000 + 3 * 15, 3), std::string(3, '\x3f'));  // colour 15 is white
}

TEST(HeadlessRunner, TheGifsOptionsAreRefusedBeforeTheRunWhenTheyCannotBe) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--scale", "2"}, "--scale, --from, --to and --gif-once shape the GIF of --gif OUT"},
      {{"--gif", "a.gif", "--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
      {{"--gif", "a.gif", "--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"--gif", "a.gif", "--from", "20", "--to", "20"}, "--to must come after --from"},
      {{"--gif", "a.gif", "--from", "x"}, "--from takes a whole number from 0 to 1000000000, not 'x'"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case, so early.json could only come from this run. It is due at tick
    // 1, so its absence shows that the refusal came first.
    TempDir dir;
    const auto result = run_headless(dir, "at 1 state early.json\nat 30 stop\n", c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "early.json"));
  }
  TempDir dir;
  // These options are valid in themselves; only the run, ending at tick 30, shows that tick 40 is
  // never reached. Hence status 1 rather than 2.
  const auto late = run_headless(dir, "at 30 stop\n", {"--gif", "a.gif", "--from", "40"});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("no GIF: the run ended before tick 40"), std::string::npos) << late.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "a.gif"));
}
