#pragma once

#include <functional>

// When the display goes away (an X server crash, a dropped ssh -X), the
// platform layer ends the process at once with exit(1), from inside the event
// loop: no window closes, no destructor runs. While an instance lives, save
// is called once just before that happens: on the platform's "connection
// broke" report, or at the latest from exit() itself. save must not show
// anything. Destroying the instance (the normal end) disarms it.
class TDisplayLoss {
public:
    explicit TDisplayLoss(std::function<void()> save);
    ~TDisplayLoss();
    TDisplayLoss(const TDisplayLoss&) = delete;
    TDisplayLoss& operator=(const TDisplayLoss&) = delete;
};
