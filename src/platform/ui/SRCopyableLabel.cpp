#include "platform/ui/SRCopyableLabel.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/ui/TableViewCell.h"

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
    const bool tap = e->button() == Qt::LeftButton && pressPending() && !isMenuVisible();
    cancelPress();
    TableViewCell *row = nullptr;
    for (QWidget *w = parentWidget(); tap && w && !row; w = w->parentWidget())
        row = qobject_cast<TableViewCell *>(w);
    if (!row) {
        QLabel::mouseReleaseEvent(e);
        return;
    }
    // The label took the press for its long press, so the row never saw it: the row hears of
    // the tap from here, and the release stops here so nothing behind counts it again. Queued,
    // as opening the row may rebuild the list this label belongs to.
    e->accept();
    QMetaObject::invokeMethod(row, &TableViewCell::tap, Qt::QueuedConnection);
}

bool SRCopyableLabel::pressPending() const { return clockTimer_ != 0 || (fallbackTimer_ && fallbackTimer_->isActive()); }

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
