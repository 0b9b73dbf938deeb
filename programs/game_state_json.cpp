/*
 * Builds one JSON object as text from the game's variables. A small writer appends each name and
 * value to one string in the order of the calls, and finish closes the object. The opening brace
 * is written with the first key, so at least one pair must come before finish.
 */
#include "programs/game_state_json.h"

#include <cmath>
#include <cstdio>

#include "frontend/menu_state.h"
#include "game/running_screen.h"
#include "match/state.h"
#include "platform/random_state.h"

namespace {

// Writes "name": value pairs of one JSON object.
class JsonObject {
 public:
  void number(const char* name, double value) {
    key(name);
    char text[32];
    // Whole values below 1e15 keep all their digits: 1234567890 prints as it is, where %.9g would
    // give 1.23456789e+09. JSON has no infinity or NaN, so those become null.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
      std::snprintf(text, sizeof text, "%.0f", value);
    else if (std::isfinite(value))
      std::snprintf(text, sizeof text, "%.9g", value);
    else
      std::snprintf(text, sizeof text, "null");
    out_ += text;
  }

  template <typename Range>
  void numbers(const char* name, const Range& values) {
    key(name);
    out_ += '[';
    bool first = true;
    for (double value : values) {
      if (!first) out_ += ',';
      first = false;
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", value);
      out_ += text;
    }
    out_ += ']';
  }

  void text(const char* name, const std::string& value) {
    key(name);
    out_ += '"';
    for (unsigned char c : value) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x7f) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        out_ += escaped;
      } else {
        out_ += static_cast<char>(c);
      }
    }
    out_ += '"';
  }

  std::string finish() { return out_ + "\n}\n"; }

 private:
  void key(const char* name) {
    out_ += first_ ? "{\n  \"" : ",\n  \"";
    first_ = false;
    out_ += name;
    out_ += "\": ";
  }

  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string game_state_json() {
  JsonObject json;
  json.text("screen", running_screen);
// The stringised name makes each variable's own name its key in the JSON.
#define DUMP_NUMBER(name) json.number(#name, name);
  MATCH_NUMBERS(DUMP_NUMBER)
  MENU_NUMBERS(DUMP_NUMBER)
#undef DUMP_NUMBER
  json.numbers("centre_probes", centre_probes);
  json.numbers("menu_probes", menu_probes);
  json.text("match_key", match_key);
  json.text("menu_key", menu_key);
  json.number("random_state", platform::random_state);
  return json.finish();
}
