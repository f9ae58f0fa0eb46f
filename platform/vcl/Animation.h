#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <vector>

namespace lurvika {

// The time that moving pictures follow. Tests set it by hand.
class TAnimationClock {
public:
    virtual ~TAnimationClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

class TSteadyAnimationClock : public TAnimationClock {
public:
    TSteadyAnimationClock() { FTimer.start(); }
    std::int64_t NowMs() const override { return FTimer.elapsed(); }

private:
    QElapsedTimer FTimer;
};

// The frame that shows `elapsedMs` after the start of an animation that
// loops for ever, and how long until the next one.
struct TFrameAt {
    int Index = 0;
    std::int64_t RemainingMs = 0;
};
TFrameAt FrameAt(const std::vector<int>& delaysMs, std::int64_t elapsedMs);

} // namespace lurvika
