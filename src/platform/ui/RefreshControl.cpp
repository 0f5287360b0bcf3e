#include "platform/ui/RefreshControl.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/ui/ActivityIndicator.h"

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace platform {

RefreshControl::RefreshControl(QAbstractScrollArea *area) : QWidget(area ? area->viewport() : nullptr), area_(area)
{
    setObjectName(QStringLiteral("refreshControl"));
    setFixedHeight(44);
    spinner_ = new ActivityIndicator(this);
    spinner_->setIndicatorSize(28);
    hide();
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    auto *shortcut = new QShortcut(QKeySequence::Refresh, area);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &RefreshControl::pull);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pulled_ = 0; });
}

void RefreshControl::beginRefreshing()
{
    refreshing_ = true;
    place();
    show();
    raise();
    spinner_->startAnimating();
}

void RefreshControl::endRefreshing()
{
    refreshing_ = false;
    pulled_ = 0;
    spinner_->stopAnimating();
    hide();
}

void RefreshControl::pull()
{
    if (refreshing_ || (loading_ && loading_()))
        return;
    beginRefreshing();
    emit valueChanged();
}

void RefreshControl::place()
{
    if (area_)
        setGeometry(0, 0, area_->viewport()->width(), height());
}

bool RefreshControl::eventFilter(QObject *watched, QEvent *e)
{
    if (!area_ || watched != area_->viewport())
        return false;
    if (e->type() == QEvent::Resize) {
        place();
    } else if (e->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(e);
        QScrollBar *bar = area_->verticalScrollBar();
        const int dy = we->angleDelta().y();
        const platform::Clock *clock = Services::current().clock;
        const QDateTime now = clock ? clock->now() : QDateTime::currentDateTimeUtc();
        const bool sameGesture = lastWheel_.isValid() && lastWheel_.msecsTo(now) < gestureGapMs;
        lastWheel_ = now;
        if (gestureSpent_ && sameGesture)
            return false;
        gestureSpent_ = false;
        if (dy > 0 && bar->value() == bar->minimum()) {
            pulled_ += dy;
            if (pulled_ >= pullThreshold) {
                pulled_ = 0;
                gestureSpent_ = true;
                pull();
            }
        } else if (dy < 0) {
            pulled_ = 0;
        }
    }
    return false;
}

} // namespace platform
