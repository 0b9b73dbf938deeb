// The page's messages show text from outside (a server's reason, a room's
// name, the browser's error) as the window's and the runner's do: through
// platform/shown_text.h, called from the page's scripts. A refusal of a
// recording is already shown so by the script's parser.
#include <emscripten.h>

#include <string>

#include "platform/shown_text.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* turfwick_shown_text(const char* text, int longest) {
  static std::string shown;
  shown = platform::shown_text(text, static_cast<std::size_t>(longest));
  return shown.c_str();
}

}
