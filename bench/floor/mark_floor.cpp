// The floor under the host's server thread: the least a thread of its own
// can cost here for the room's turn. It sleeps to every other tick of the
// game's 18.2 Hz and sends one mark's worth of bytes to a reader on
// 127.0.0.1, as the server sends the joined window its "# known T". The
// network figures measure its thread (named turfwick-marks) beside the
// windows, at the same time.
//
//   turfwick-mark-floor    (ends on SIGTERM)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

int fail(const char* what) {
  std::perror(what);
  return 1;
}

}  // namespace

int main() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return fail("turfwick-mark-floor: listen");
  const int reader = socket(AF_INET, SOCK_STREAM, 0);
  if (reader < 0 || connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return fail("turfwick-mark-floor: connect");
  const int sender = accept(listener, nullptr, nullptr);
  const int on = 1;
  if (sender < 0 || setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
    return fail("turfwick-mark-floor: accept");
  // The joined window's side: its reading is not the floor's.
  std::thread([reader] {
    char bytes[256];
    while (read(reader, bytes, sizeof bytes) > 0) {
    }
  }).detach();

  pthread_setname_np(pthread_self(), "turfwick-marks");
  using clock = std::chrono::steady_clock;
  const auto turn = std::chrono::nanoseconds(2 * 65536LL * 1'000'000'000 / 1'193'182);
  // A WebSocket text frame of "# known 123456": two bytes of header, then the line.
  static const char mark[] = "\x81\x0e# known 123456";
  for (auto next = clock::now() + turn;; next += turn) {
    std::this_thread::sleep_until(next);
    if (write(sender, mark, sizeof mark - 1) < 0) return fail("turfwick-mark-floor: send");
  }
}
