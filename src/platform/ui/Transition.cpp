#include "platform/ui/Transition.h"

#include <QVariant>
#include <QVariantAnimation>

namespace platform {

namespace {
constexpr const char *runningProperty = "kelvaronTransition";
}

Transition::Transition(QWidget *host, QList<Move> moves, std::function<void()> done)
    : QObject(host), host_(host), moves_(std::move(moves)), done_(std::move(done))
{
}

void Transition::run(QWidget *host, QList<Move> moves, int durationMs, std::function<void()> done)
{
    finishRunning(host);
    if (durationMs <= 0 || !host) {
        for (const Move &m : moves)
            if (m.view)
                m.view->move(m.to);
        if (done)
            done();
        return;
    }
    auto *t = new Transition(host, std::move(moves), std::move(done));
    host->setProperty(runningProperty, QVariant::fromValue(static_cast<QObject *>(t)));
    for (const Move &m : t->moves_)
        if (m.view)
            m.view->move(m.from);
    t->animation_ = new QVariantAnimation(t);
    t->animation_->setStartValue(0.0);
    t->animation_->setEndValue(1.0);
    t->animation_->setDuration(durationMs);
    t->animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(t->animation_, &QVariantAnimation::valueChanged, t, [t](const QVariant &v) {
        const double f = v.toDouble();
        for (const Move &m : t->moves_)
            if (m.view)
                m.view->move(m.from + (m.to - m.from) * f);
    });
    connect(t->animation_, &QVariantAnimation::finished, t, [t] { t->finish(); });
    t->animation_->start();
}

void Transition::finishRunning(QWidget *host)
{
    if (!host)
        return;
    auto *t = qobject_cast<Transition *>(host->property(runningProperty).value<QObject *>());
    if (t)
        t->finish();
}

void Transition::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (animation_)
        animation_->stop();
    for (const Move &m : moves_)
        if (m.view)
            m.view->move(m.to);
    if (host_ && host_->property(runningProperty).value<QObject *>() == this)
        host_->setProperty(runningProperty, QVariant());
    auto done = std::move(done_);
    deleteLater();
    if (done)
        done();
}

} // namespace platform
