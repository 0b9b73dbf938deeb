/*
 * Builds the closing text, such as "closed by the server (1000: the room ended)".
 */
#include "platform/network/link.h"

namespace platform::network {

std::string closed_by_the_server(int code, const std::string& reason) {
  return "closed by the server (" + std::to_string(code) + (reason.empty() ? "" : ": " + reason) + ")";
}

}  // namespace platform::network
