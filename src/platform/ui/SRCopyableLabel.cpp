#include "platform/ui/SRCopyableLabel.h"

#include "platform/core/Clock.h"
#include "platform/core/PlatformTexts.h"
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

SRCopyableLabel::SRCopyableLabel(QWidget *parent) : ElidingLabel(parent) { setUp(); }

SRCopyableLabel::SRCopyableLabel(const QString &text, QWidget *parent) : ElidingLabel(text, parent) { setUp(); }

SRCopyableLabel::~SRCopyableLabel() { cancelPress(); }

void SRCopyableLabel::setUp()
{
    // The label takes presses itself (QLabel lets them through to its parent otherwise).
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

bool SRCopyableLabel::isMenuVisible() const { return menu_ && menu_->isVisible(); }

QMenu *SRCopyableLabel::freshMenu()
{
    if (!menu_)
        menu_ = new QMenu(this);
    menu_->clear();
    QAction *copyAction = menu_->addAction(PlatformTexts::text(QStringLiteral("copy")));
    connect(copyAction, &QAction::triggered, this, &SRCopyableLabel::copy);
    return menu_;
}

void SRCopyableLabel::showMenu()
{
    if (isMenuVisible())
        return;
    QMenu *menu = freshMenu();
    // Like the phone's edit menu: above the label, pointing at its bounds.
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const QPoint above = mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
    menu->popup(above.y() >= 0 ? above : below);
}

void SRCopyableLabel::showContextMenu(const QPoint &globalPos)
{
    cancelPress();
    if (isMenuVisible())
        menu_->hide();
    QMenu *menu = freshMenu();
    TableViewCell *row = nullptr;
    for (QWidget *w = parentWidget(); w && !row; w = w->parentWidget())
        row = qobject_cast<TableViewCell *>(w);
    if (row) {
        QAction *separator = menu->addSeparator();
        const int before = int(menu->actions().size());
        row->addContextActions(menu);
        if (menu->actions().size() == before)
            menu->removeAction(separator);
    }
    menu->popup(globalPos);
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
    handover_.pressed(e);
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
    // A press that moves is no long press: it is the drag of what the label sits on, which
    // has it from here on.
    if (pressPending() && handover_.hasMoved(e))
        cancelPress();
    if (!isMenuVisible() && handover_.moved(e)) {
        e->ignore();
        return;
    }
    QLabel::mouseMoveEvent(e);
}

void SRCopyableLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (handover_.released(e)) {
        cancelPress();
        e->ignore();
        return;
    }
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
    showContextMenu(e->globalPos());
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
