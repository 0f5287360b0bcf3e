#pragma once

#include <QList>
#include <QObject>

// Which widgets of the application painted themselves since it was last asked: a timing of
// a frame shows with it that something was drawn at all and how much, and a test what a
// change drew again.
class PaintCount : public QObject {
public:
    // Watches every event of application until this count goes.
    explicit PaintCount(QObject *application);

    // The widgets that painted since the last take, once per paint, and a fresh count.
    QList<const QObject *> take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<const QObject *> painted_;
};
