// Sources of real time. The game uses the steady clock; tests use the manual clock and move it by
// hand, so that a 30-second time-out is tested by advancing it.
#pragma once

#include <chrono>
#include <optional>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never decreases.
    virtual double Now() = 0;
};

class SteadyClock final : public Clock {
  public:
    // Seconds since the clock was made, without the time it spent paused.
    double Now() override {
        auto now = pausedAt_ ? *pausedAt_ : std::chrono::steady_clock::now();
        return std::chrono::duration<double>(now - origin_).count();
    }
    // While paused (a browser page that is hidden) no time passes for the game, real time
    // included; Resume goes on from where it stopped.
    void Pause() {
        if (!pausedAt_) pausedAt_ = std::chrono::steady_clock::now();
    }
    void Resume() {
        if (!pausedAt_) return;
        origin_ += std::chrono::steady_clock::now() - *pausedAt_;
        pausedAt_.reset();
    }
    bool paused() const { return pausedAt_.has_value(); }

  private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> pausedAt_;
};

class ManualClock final : public Clock {
  public:
    double Now() override { return now_; }
    void Advance(double seconds) {
        if (seconds > 0) now_ += seconds;
    }

  private:
    double now_ = 0;
};

}  // namespace engine
