#pragma once

#include <QDateTime>
#include <QGraphicsEffect>
#include <QPointer>

class QWidget;

namespace platform {
class Clock;
}

// A pressed button's answer: its picture shrinks to 0.94 of its width and 0.93 of its
// height over 0.2 s, then grows back over as long, in frames timed by the process's clock
// (tests move it forward instead of waiting). While animations are off nothing moves.
class PressAnimation : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr int halfMs = 200;
    static constexpr int frameMs = 16;
    static constexpr qreal pressedWidth = 0.94;
    static constexpr qreal pressedHeight = 0.93;

    // Installed on target, which owns it.
    explicit PressAnimation(QWidget *target);
    ~PressAnimation() override;

    void play();
    bool isRunning() const { return timer_ != 0; }
    qreal widthScale() const { return sx_; }
    qreal heightScale() const { return sy_; }

protected:
    void draw(QPainter *painter) override;

private:
    void step();

    platform::Clock *clock_;
    QDateTime start_;
    quint64 timer_ = 0;
    qreal sx_ = 1;
    qreal sy_ = 1;
};
