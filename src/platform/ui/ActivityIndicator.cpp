/*
 * Draws a ring of spokes whose dark spoke moves on with each timer tick. Starting and stopping
 * control the timer and the visibility, while an event filter on the parent keeps the widget
 * centred as the parent is resized. A change of parent moves that filter to the new one.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/ui/NamedColors.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace platform {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget *parent) : QWidget(parent), color_(NamedColors::color(QStringLiteral("HeaderTextColor")))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(size_, size_);
    timer_ = new QTimer(this);
    timer_->setInterval(80);
    // Twelve steps of 80 ms make one turn in about a second.
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
    hide();
    watchParent();
}

void ActivityIndicator::startAnimating()
{
    animating_ = true;
    centre();
    show();
    // Siblings created later would otherwise cover the spinner.
    raise();
    timer_->start();
}

void ActivityIndicator::stopAnimating()
{
    animating_ = false;
    timer_->stop();
    if (hidesWhenStopped_)
        hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool on)
{
    hidesWhenStopped_ = on;
    // A running spinner stays visible; the new setting then takes effect in stopAnimating().
    if (!animating_)
        setVisible(!on);
}

void ActivityIndicator::setCentred(bool on)
{
    centred_ = on;
    watchParent();
    centre();
}

void ActivityIndicator::setIndicatorSize(int size)
{
    size_ = qMax(8, size);
    resize(size_, size_);
    updateGeometry();
    centre();
}

void ActivityIndicator::watchParent()
{
    // The filter leaves the old parent first, so that only the current one can trigger centring.
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = centred_ ? parentWidget() : nullptr;
    if (watched_)
        watched_->installEventFilter(this);
}

void ActivityIndicator::centre()
{
    if (!centred_ || !parentWidget())
        return;
    const QSize s(size_, size_);
    // A spinner of 60 in a parent of 400 x 300 goes to 170, 120.
    setGeometry(QRect(QPoint((parentWidget()->width() - s.width()) / 2, (parentWidget()->height() - s.height()) / 2), s));
}

bool ActivityIndicator::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange) {
        watchParent();
        centre();
    }
    return QWidget::event(e);
}

bool ActivityIndicator::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == watched_ && e->type() == QEvent::Resize)
        centre();
    // The parent must still handle its own resize, so the event is never swallowed.
    return false;
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QPointF c(width() / 2.0, height() / 2.0);
    const qreal outer = side * 0.42, inner = side * 0.22;
    QPen pen(color_, qMax(2.0, side * 0.08), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (step_ - i + kSpokes) % kSpokes;
        QColor col = color_;
        // Opacity falls from 1.0 at age 0 to about 0.22 at age 11; a stopped spinner shows all
        // spokes evenly at 0.3.
        col.setAlphaF(float(animating_ ? 1.0 - age / qreal(kSpokes) * 0.85 : 0.3));
        pen.setColor(col);
        p.setPen(pen);
        const qreal a = 2 * M_PI * i / kSpokes;
        // Spoke 0 points up and the rest follow clockwise, as y grows downwards.
        p.drawLine(c + QPointF(std::sin(a) * inner, -std::cos(a) * inner), c + QPointF(std::sin(a) * outer, -std::cos(a) * outer));
    }
}

} // namespace platform
