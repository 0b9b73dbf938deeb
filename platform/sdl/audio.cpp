#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "platform/sdl/audio.h"
#include "platform/sound/sound_queue.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/square_wave.h"

namespace platform::sdl {

namespace {

// 256 samples, about 6 ms: with the buffer or two a device keeps queued, a
// tone sounds within about 20 ms of being queued.
constexpr int buffer_samples = 256;

// A device opens in a few milliseconds; one that takes longer than these is
// left behind.
constexpr auto open_time = std::chrono::milliseconds(500);
constexpr auto close_time = std::chrono::milliseconds(300);

// In silence SDL would ask for a buffer every 6 ms, paused or not. Once the
// stream is idle the callback waits for the next entry instead (SDL holds the
// device's lock meanwhile, so whatever takes it holds the wait off first); a
// buffer of silence still goes out each second, so the device never stalls
// for good. Not on SDL's disk driver: it records what it is given, and a
// recording must keep the silences as long as they were.
constexpr std::chrono::milliseconds longest_idle_wait{1000};

constexpr const char* no_device_message = "turfwick: no sound device: playing silently\n";

SoundStream stream;  // used only by SDL's audio thread while the device is open
std::atomic<int> level{100};
bool paused = false;  // the main thread's
bool sleeps_in_silence = false;  // set before the device plays
std::atomic<std::uint64_t> buffers_given{0};

void SDLCALL fill_device(void*, Uint8* bytes, int size) {
  if (sleeps_in_silence && stream.idle()) wait_for_sound_entry(longest_idle_wait);
  ++buffers_given;
  std::array<std::int16_t, buffer_samples> samples;
  while (size > 0) {
    const int count = std::min<int>(buffer_samples, size / 2);
    stream.fill(std::span(samples).first(count));
    const int percent = level.load(std::memory_order_relaxed);
    if (percent != 100)
      for (std::int16_t& sample : std::span(samples).first(count)) sample = static_cast<std::int16_t>(sample * percent / 100);
    std::memcpy(bytes, samples.data(), count * 2);
    bytes += count * 2;
    size -= count * 2;
  }
}

// Standard error sent to /dev/null for a while: the sound libraries that SDL
// tries print their own complaints there when they find no device.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  const int saved_;
};

SDL_AudioDeviceID open_device() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = buffer_samples;
  wanted.callback = fill_device;
  // SDL converts to whatever the device needs, so the stream's format holds.
  return SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
}

// The device's own thread: opens it, lets it play until asked to close, and
// closes it.
class DeviceThread {
 public:
  explicit DeviceThread(bool start_paused) : paused_(start_paused), thread_([this] { run(); }) {
    {
      const QuietStandardError quiet;
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, open_time, [&] { return stage_ != Stage::opening; });
    }
    std::lock_guard lock(mutex_);
    waited_ = true;  // from here the thread says itself that there is no device
    if (stage_ == Stage::silent) std::fputs(no_device_message, stderr);
  }

  // True once the thread has closed the device and ended.
  bool close() {
    {
      std::unique_lock lock(mutex_);
      close_asked_ = true;
      changed_.notify_all();
      if (!changed_.wait_for(lock, close_time, [&] { return stage_ == Stage::closed; })) return false;
    }
    thread_.join();
    return true;
  }

  void pause(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    if (device_ == 0) return;
    hold_off_sound_device(true);  // SDL takes the device's lock
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    hold_off_sound_device(false);
  }

 private:
  enum class Stage { opening, playing, silent, closed };

  void run() {
    const SDL_AudioDeviceID device = open_device();
    std::unique_lock lock(mutex_);
    if (device != 0) {
      stream = SoundStream{};
      const char* driver = SDL_GetCurrentAudioDriver();
      sleeps_in_silence = !(driver && std::string_view(driver) == "disk");
      attach_sound_device(true);
      device_ = device;
      SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
      stage_ = Stage::playing;
    } else {
      stage_ = Stage::silent;
      if (waited_) std::fputs(no_device_message, stderr);
    }
    changed_.notify_all();
    changed_.wait(lock, [&] { return close_asked_; });
    device_ = 0;
    lock.unlock();
    if (device != 0) {
      hold_off_sound_device(true);
      SDL_CloseAudioDevice(device);  // returns once the callback has finished
      hold_off_sound_device(false);
      attach_sound_device(false);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_TLSCleanup();  // SDL's per-thread data (its error text) dies with this thread
    lock.lock();
    stage_ = Stage::closed;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Stage stage_ = Stage::opening;
  bool waited_ = false, close_asked_ = false, paused_;
  SDL_AudioDeviceID device_ = 0;  // while it plays
  std::thread thread_;
};

DeviceThread* device_thread = nullptr;

}  // namespace

void start_audio() {
  if (!device_thread) device_thread = new DeviceThread(paused);
}

bool stop_audio() {
  if (!device_thread) return true;
  if (!device_thread->close()) return false;  // left as it is: its thread still runs
  delete device_thread;
  device_thread = nullptr;
  return true;
}

void pause_audio(bool pause) {
  paused = pause;
  if (device_thread) device_thread->pause(pause);
}

void set_audio_level(int percent) { level = std::clamp(percent, 0, 100); }

std::uint64_t audio_buffers_given() { return buffers_given; }

}  // namespace platform::sdl
