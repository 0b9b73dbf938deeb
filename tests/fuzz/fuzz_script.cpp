// The headless runner's script parser on any file: it gives commands the
// runner can carry out, in the order of their ticks, or refuses the file with
// the number of a line in it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/script/script.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::int64_t max_ticks = 200'000;

bool runnable(const platform::ScriptCommand& command, int lines) {
  if (command.tick < 0 || command.tick > max_ticks || command.line < 1 || command.line > lines) return false;
  using Kind = platform::ScriptCommand::Kind;
  switch (command.kind) {
    case Kind::keys:
      return !command.keys.empty() && std::all_of(command.keys.begin(), command.keys.end(), [](const auto& key) {
        return key.size() == 1 ? key[0] != '\0' : key.size() == 2 && key[0] == '\0';
      });
    case Kind::snapshot:
    case Kind::palette:
    case Kind::state:
      // A path may hold blanks and '#' only when quoted; a quote inside a word is its own.
      return !command.path.empty() && command.path.find('\n') == std::string::npos &&
             (command.kind != Kind::snapshot || platform::ends_in_png(command.path));
    case Kind::stop:
      return !command.within_tick && command.keys.empty() && command.path.empty();
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const auto parsed = platform::parse_script(text, max_ticks);
  if (const auto* error = std::get_if<platform::ScriptError>(&parsed)) {
    if (error->line < 1 || error->line > lines || error->what.empty()) fuzz_support::fault();
    return 0;
  }
  const auto& script = std::get<platform::Script>(parsed).commands;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (!runnable(script[i], lines)) fuzz_support::fault();
    if (i > 0 && script[i].tick < script[i - 1].tick) fuzz_support::fault();
  }
  return 0;
}
