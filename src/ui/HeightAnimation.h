#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {
class Clock;
}

// Moves a widget's fixed height to a new one over half a second, easing out, in frames
// timed by the process's clock (tests move it forward instead of waiting). A widget not on
// screen, or any while animations are off, takes the new height at once; a new height
// starts from the one shown.
class HeightAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 500;
    static constexpr int frameMs = 16;

    explicit HeightAnimation(QWidget *target);
    ~HeightAnimation() override;

    void animateTo(int height);
    int targetHeight() const { return to_; }
    bool isRunning() const { return running_; }

signals:
    // The target took another height (a frame, or the last one).
    void stepped(int height);

private:
    void step();
    void schedule(qint64 ms);
    void stop();

    QPointer<QWidget> target_;
    platform::Clock *clock_;
    int from_ = 0;
    int to_ = 0;
    QDateTime start_;
    quint64 timer_ = 0;
    bool running_ = false;
};
