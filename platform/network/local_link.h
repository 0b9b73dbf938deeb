// The host's own seat, inside the program that runs the server: its lines
// posted to the server's event loop, and the server's handed to it there as
// they are sent. No socket, no framing, no thread of its own: in a host's
// idle match the loopback round of every line to itself was most of what
// hosting cost.
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>

#include "platform/network/connection.h"
#include "platform/network/link.h"

namespace platform::network {

// A link into the server whose loop is `io`. `adopt` runs on that loop as
// the link opens: the server takes the connection among its own. The server
// outlives the link.
std::unique_ptr<Link> make_local_link(boost::asio::io_context& io, ConnectionOwner& owner,
                                      std::function<void(const std::shared_ptr<Connection>&)> adopt);

}  // namespace platform::network
