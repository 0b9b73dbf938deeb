// The WebSocket client a program joins a room with: its own thread and event
// loop, lines out through a queue, each line in handed to a callback on that
// thread. It connects once.
#pragma once

#include <memory>
#include <string>

#include "platform/net/address.h"
#include "platform/network/link.h"

namespace platform::network {

class Client final : public Link {
 public:
  // To the address's server (the host and port; ws:// only).
  explicit Client(net::Address server);
  // Closes and waits for the thread.
  ~Client() override;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects, and sends `first` once the WebSocket is up.
  void open(const std::string& first, Handlers handlers) override;
  void send(const std::string& line) override;
  void close() override;

 private:
  class Loop;
  net::Address server_;
  std::unique_ptr<Loop> loop_;
};

}  // namespace platform::network
