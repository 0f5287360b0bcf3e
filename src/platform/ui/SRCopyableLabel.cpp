#include "platform/ui/SRCopyableLabel.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace platform {

SRCopyableLabel::SRCopyableLabel(QWidget *parent) : QLabel(parent) { setUp(); }

SRCopyableLabel::SRCopyableLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setUp(); }

SRCopyableLabel::~SRCopyableLabel() { cancelPress(); }

void SRCopyableLabel::setUp()
{
    // The label takes presses itself (QLabel lets them through to its parent otherwise).
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

bool SRCopyableLabel::isMenuVisible() const { return menu_ && menu_->isVisible(); }

void SRCopyableLabel::showMenu()
{
    if (isMenuVisible())
        return;
    if (!menu_) {
        menu_ = new QMenu(this);
        QAction *copyAction = menu_->addAction(QCoreApplication::translate("platform", "Copy"));
        connect(copyAction, &QAction::triggered, this, &SRCopyableLabel::copy);
    }
    // Like the phone's edit menu: above the label, pointing at its bounds.
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const QPoint above = mapToGlobal(QPoint(0, 0)) - QPoint(0, menu_->sizeHint().height());
    menu_->popup(above.y() >= 0 ? above : below);
}

void SRCopyableLabel::copy()
{
    QApplication::clipboard()->setText(text());
    if (menu_)
        menu_->hide();
}

void SRCopyableLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(e);
        return;
    }
    e->accept();
    cancelPress();
    pressPos_ = e->position().toPoint();
    if (Clock *clock = Services::current().clock) {
        clockTimer_ = clock->singleShot(longPressMs, this, [this] {
            clockTimer_ = 0;
            showMenu();
        });
        return;
    }
    if (!fallbackTimer_) {
        fallbackTimer_ = new QTimer(this);
        fallbackTimer_->setSingleShot(true);
        fallbackTimer_->setInterval(longPressMs);
        connect(fallbackTimer_, &QTimer::timeout, this, &SRCopyableLabel::showMenu);
    }
    fallbackTimer_->start();
}

void SRCopyableLabel::mouseMoveEvent(QMouseEvent *e)
{
    if (pressPending() && (e->position().toPoint() - pressPos_).manhattanLength() > QApplication::startDragDistance())
        cancelPress();
    QLabel::mouseMoveEvent(e);
}

void SRCopyableLabel::mouseReleaseEvent(QMouseEvent *e)
{
    const bool tap = e->button() == Qt::LeftButton && pressPending();
    cancelPress();
    QLabel::mouseReleaseEvent(e);
    // A short tap is not the label's: it goes on, press and release, to what lies behind
    // (the row of a list), which would have had it but for the long-press timing.
    QWidget *behind = parentWidget();
    if (!tap || !behind)
        return;
    const QPointF down = mapTo(behind, QPointF(pressPos_));
    const QPointF up = mapTo(behind, e->position());
    QMouseEvent press(QEvent::MouseButtonPress, down, mapToGlobal(QPointF(pressPos_)), Qt::LeftButton, Qt::LeftButton,
                      e->modifiers());
    QMouseEvent release(QEvent::MouseButtonRelease, up, e->globalPosition(), Qt::LeftButton, Qt::NoButton,
                        e->modifiers());
    QApplication::sendEvent(behind, &press);
    QApplication::sendEvent(behind, &release);
}

bool SRCopyableLabel::pressPending() const
{
    return clockTimer_ != 0 || (fallbackTimer_ && fallbackTimer_->isActive());
}

void SRCopyableLabel::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    showMenu();
}

void SRCopyableLabel::cancelPress()
{
    if (clockTimer_) {
        if (Clock *clock = Services::current().clock)
            clock->cancel(clockTimer_);
        clockTimer_ = 0;
    }
    if (fallbackTimer_)
        fallbackTimer_->stop();
}

} // namespace platform
