// A recording shared with the page, by a link or a dropped file: the page's
// script (share.js) reads and unpacks it; its text is checked here with the
// runner's own script parser, so that what the page accepts is what
// `turfwick --replay` accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/script/script.h"

namespace platform::web {

// The script of a recording, or why it cannot be replayed ("line 3: ...").
std::variant<Script, std::string> read_shared_recording(std::string_view text);

// The recording the page was opened to replay, once its script has unpacked
// it; nothing when there is none or it cannot be replayed (the page then
// says why in one line and the game starts as usual).
std::optional<Script> replay_from_page();

}  // namespace platform::web

extern "C" {
// Why a recording's text cannot be replayed, or "" when it can.
const char* turfwick_recording_refusal(const char* text);
}
