#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace platform {

// Keeps the Tab key of a screen in reading order: top to bottom, and left to right within
// a row, whatever order the screen made its controls in (fields added later, a child
// screen embedded after the line under it). Re-sorts whenever the screen's layout changes
// and before each Tab or Shift+Tab from a control under the screen, so controls made since
// (rows of a list that loaded, another tab's screen) take their place too.
class VisualTabOrder : public QObject {
    Q_OBJECT
public:
    // Installs the order on root (once; owned by root).
    static VisualTabOrder *install(QWidget *root);
    // Puts the focusable controls under root in reading order now.
    static void apply(QWidget *root);
    // A control with this property set true comes last in its row (a field's icon after
    // the field's text).
    static const char *tabLastProperty() { return "kelvaronTabLast"; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool isTabFromWithin(QObject *watched, QEvent *event) const;

private:
    explicit VisualTabOrder(QWidget *root);
    // The focusable controls shown under root, in reading order.
    static QList<QWidget *> ordered(QWidget *root);
    void schedule();

    QWidget *root_;
    bool pending_ = false;
};

} // namespace platform
