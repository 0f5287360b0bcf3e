#include "form/fields/choice/MarkCrossFade.h"

#include "platform/ui/Animations.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace {

const char *kFadeProperty = "kelvaronMarkFade";

QPixmap blend(const QPixmap &from, const QPixmap &to, qreal progress)
{
    QPixmap frame(to.size());
    frame.setDevicePixelRatio(to.devicePixelRatio());
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setOpacity(1.0 - progress);
    painter.drawPixmap(0, 0, from);
    painter.setOpacity(progress);
    painter.drawPixmap(0, 0, to);
    return frame;
}

} // namespace

void MarkCrossFade::show(QLabel *mark, const QPixmap &image, bool animated)
{
    if (!mark)
        return;
    if (auto *running = mark->property(kFadeProperty).value<QVariantAnimation *>()) {
        mark->setProperty(kFadeProperty, QVariant());
        running->stop();
        running->deleteLater();
    }
    const QPixmap from = mark->pixmap();
    if (!animated || !platform::Animations::enabled() || from.isNull()) {
        mark->setPixmap(image);
        return;
    }
    auto *fade = new QVariantAnimation(mark);
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    mark->setProperty(kFadeProperty, QVariant::fromValue(fade));
    QPointer<QLabel> target(mark);
    QObject::connect(fade, &QVariantAnimation::valueChanged, mark, [target, from, image](const QVariant &value) {
        if (target)
            target->setPixmap(blend(from, image, value.toReal()));
    });
    QObject::connect(fade, &QVariantAnimation::finished, mark, [target, image, fade] {
        if (!target)
            return;
        target->setPixmap(image);
        if (target->property(kFadeProperty).value<QVariantAnimation *>() == fade)
            target->setProperty(kFadeProperty, QVariant());
        fade->deleteLater();
    });
    fade->start();
}
