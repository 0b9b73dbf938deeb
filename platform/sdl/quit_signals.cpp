/*
 * Blocks SIGINT and SIGTERM, then lets one thread collect them with sigwait and call back;
 * block_quit_signals must run before the watcher and other threads start.
 */
#include "platform/sdl/quit_signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

namespace platform::sdl {

namespace {

sigset_t quit_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void block_quit_signals() {
  const sigset_t signals = quit_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Keeps SDL from installing its own handlers for these signals; it must be set before SDL is
  // initialised.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

QuitSignalWatcher::QuitSignalWatcher(std::function<void()> on_signal) {
  thread_ = std::thread([this, on_signal = std::move(on_signal)] {
    const sigset_t signals = quit_signals();
    int signal = 0;
    while (sigwait(&signals, &signal) == 0 && !stopping_) on_signal();
  });
}

QuitSignalWatcher::~QuitSignalWatcher() {
  // Set before the signal, so the woken loop ends without calling on_signal.
  stopping_ = true;
  pthread_kill(thread_.native_handle(), SIGTERM);  // wakes the watcher to see it
  thread_.join();
}

}  // namespace platform::sdl
