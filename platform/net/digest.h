// The digest of a game's moment that the server sends and every client checks:
// FNV-1a 64 over the screen's bytes (platform/frame/screen_bytes.h), then
// the game's state_json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/frame/frame_buffer.h"

namespace platform::net {

// Ticks between two digests: one a second of the 18.2 Hz clock.
constexpr std::int64_t digest_interval = 18;

std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);

std::uint64_t game_digest(const Screen& screen, const std::string& state_json);

}  // namespace platform::net
