// Text from outside the program (a script's word, a file name) as a message
// shows it: a terminal must not act on it and a huge one must not fill it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Any byte outside printable ASCII written as \xHH, cut short after `longest`
// characters; in `quote` when one is given, with "..." after a cut.
std::string shown_text(std::string_view text, std::size_t longest, std::string_view quote = {});

// A file name in a message.
inline std::string shown_path(std::string_view path) { return shown_text(path, 100); }

}  // namespace platform
