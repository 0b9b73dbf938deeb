/*
 * Checks a recording's text with the script parser and yields either its script or one line saying
 * why it cannot be replayed. At start-up the page's text is awaited and checked, then handed on as
 * a script or refused through the page. The exported C function runs the same check and returns
 * just the reason.
 */
#include "platform/web/shared_recording.h"

#include <emscripten.h>

#include <cstdlib>
#include <new>

namespace platform::web {

namespace {

// The text the page's script unpacked, once it has (Module.turfwickReplay is
// a promise of it, or of null); null when there is none.
EM_ASYNC_JS(char*, unpacked_replay, (), {
  const text = await Module.turfwickReplay;
  return text === null ? 0 : allocateUTF8(text);
});

EM_JS(void, refuse_replay, (const char* reason), { Module.turfwickCannotReplay(UTF8ToString(reason)); });

}  // namespace

std::variant<Script, std::string> read_shared_recording(std::string_view text) try {
  auto parsed = parse_script(text, largest_tick);
  if (const auto* error = std::get_if<ScriptError>(&parsed))
    return "line " + std::to_string(error->line) + ": " + error->what;
  if (std::get<Script>(parsed).commands.empty()) return std::string("it holds no keys");
  return std::move(std::get<Script>(parsed));
} catch (const std::bad_alloc&) {
  return std::string("it is too large for the page's memory");
}

std::optional<Script> replay_from_page() {
  char* text = unpacked_replay();
  if (!text) return std::nullopt;
  auto read = read_shared_recording(text);
  // allocateUTF8 takes the copy from the C heap, so this side owns it and must free it.
  std::free(text);
  if (auto* script = std::get_if<Script>(&read)) return std::move(*script);
  refuse_replay(std::get<std::string>(read).c_str());
  return std::nullopt;
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* turfwick_recording_refusal(const char* text) {
  // Static so that the returned pointer outlives the call. The next call overwrites it, so a
  // caller copies the text first.
  static std::string refusal;
  const auto read = platform::web::read_shared_recording(text);
  refusal = std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : std::string();
  return refusal.c_str();
}

}
