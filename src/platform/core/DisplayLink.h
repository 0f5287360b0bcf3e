#pragma once

#include <QObject>

#include <functional>

namespace platform {

class Clock;

// A callback once per display frame (about 60 a second) on the clock, for what follows a
// live level. Made once and paused between uses rather than made again; it starts paused.
class DisplayLink : public QObject {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;

    DisplayLink(Clock &clock, std::function<void()> frame, QObject *parent = nullptr);
    ~DisplayLink() override;

    bool isPaused() const { return timer_ == 0; }
    void setPaused(bool paused);

private:
    void schedule();

    Clock &clock_;
    std::function<void()> frame_;
    quint64 timer_ = 0;
};

} // namespace platform
