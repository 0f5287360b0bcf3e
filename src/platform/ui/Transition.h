#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace platform {

// Moves one or two views between positions and then calls done, once. With no duration
// (animations off, or not animated) done runs before start() returns. A transition still
// running when another one starts on the same host is finished at once, so screens never
// stay half-way.
class Transition : public QObject {
    Q_OBJECT
public:
    struct Move {
        QPointer<QWidget> view;
        QPoint from;
        QPoint to;
    };

    static void run(QWidget *host, QList<Move> moves, int durationMs, std::function<void()> done);
    // Finishes whatever runs on host now.
    static void finishRunning(QWidget *host);

private:
    Transition(QWidget *host, QList<Move> moves, std::function<void()> done);
    void finish();

    QPointer<QWidget> host_;
    QList<Move> moves_;
    std::function<void()> done_;
    QVariantAnimation *animation_ = nullptr;
    bool finished_ = false;
};

} // namespace platform
