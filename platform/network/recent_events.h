// At most N events within any span of time, the span sliding with each one:
// the times of the last N, a ring. A window that restarted at the first event
// after it lapsed let twice N through around its end.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace platform::network {

class RecentEvents {
 public:
  using Clock = std::chrono::steady_clock;

  // `most` below 0 counts as 0: no event is let through.
  RecentEvents(int most, Clock::duration span) : most_(static_cast<std::size_t>(std::max(0, most))), span_(span) {}

  // Whether another event at `now` would make more than `most` within the span.
  bool full(Clock::time_point now) const {
    return most_ == 0 || (times_.size() == most_ && now - times_[oldest_] < span_);
  }
  void add(Clock::time_point now) {
    if (most_ == 0) return;
    if (times_.size() < most_) return times_.push_back(now);
    times_[oldest_] = now;
    oldest_ = (oldest_ + 1) % most_;
  }
  // Whether none of them is within the span of `now` any more.
  bool lapsed(Clock::time_point now) const { return times_.empty() || now - newest() >= span_; }

 private:
  Clock::time_point newest() const { return times_[(oldest_ + times_.size() - 1) % times_.size()]; }

  std::size_t most_;
  Clock::duration span_;
  std::vector<Clock::time_point> times_;
  std::size_t oldest_ = 0;
};

}  // namespace platform::network
