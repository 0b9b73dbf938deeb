// The WebSocket client a program joins a room with: its own thread and event
// loop, lines out through a queue, each line in handed to a callback on that
// thread. It connects once; coming back after a drop is the caller's (with
// its seat's token).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/address.h"

namespace platform::network {

class Client {
 public:
  struct Handlers {
    std::function<void()> opened;                          // the WebSocket is up
    std::function<void(const std::string& line)> line;     // each message from the server
    std::function<void(const std::string& why)> closed;    // once, at the end
  };

  Client();
  // Closes and waits for the thread; the handlers may run until it returns,
  // so what they touch must outlive the client.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects to the address's server (the host and port; ws:// only) and
  // sends `first` (host, join or watch) once it is up. Called once.
  void open(const net::Address& server, const std::string& first, Handlers handlers);
  // A line to the server, from any thread; lost when the connection is over.
  void send(const std::string& line);
  // A normal close, from any thread; `closed` follows.
  void close();

 private:
  class Loop;
  std::unique_ptr<Loop> loop_;
};

}  // namespace platform::network
