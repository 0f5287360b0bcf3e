#pragma once

#include "platform/ui/DragHandover.h"
#include "platform/ui/ElidingLabel.h"
#include <QPointer>

#include <QMenu>
class QTimer;

namespace platform {

// A label whose text the user can copy: a still long press shows an edit menu with Copy
// alone; Copy puts exactly the label's text on the clipboard. A long press while the menu
// is open leaves it where it is. The desktop's context-menu gesture shows Copy too and,
// inside a list row, the row's own actions after it (TableViewCell::addContextActions). A
// short tap on a label inside a list row is a tap on that row (TableViewCell::tap); a press
// that moves is a drag of what the label sits on (a row that swipes open), not the label's.
// A text longer than the room it is given ends in "…" between whole characters; Copy still
// copies all of it.
class SRCopyableLabel : public ElidingLabel {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    explicit SRCopyableLabel(QWidget *parent = nullptr);
    explicit SRCopyableLabel(const QString &text, QWidget *parent = nullptr);
    ~SRCopyableLabel() override;

    // The open edit menu, or null.
    QMenu *menu() const { return menu_; }
    bool isMenuVisible() const;

public slots:
    // The long press's menu: Copy alone.
    void showMenu();
    // The context menu at a point of the screen: Copy, then the row's actions.
    void showContextMenu(const QPoint &globalPos);
    void copy();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void setUp();
    void cancelPress();
    bool pressPending() const;
    // The menu emptied and given Copy again.
    QMenu *freshMenu();

    QPointer<QMenu> menu_;
    // A long press is timed by the injected clock when there is one (tests), else by a
    // timer of the label's own.
    quint64 clockTimer_ = 0;
    QTimer *fallbackTimer_ = nullptr;
    DragHandover handover_{this};
};

} // namespace platform
