#pragma once

#include <QToolButton>

namespace platform {

// One tab of a tab bar: a page tab to screen readers (selected while its tab is shown),
// its icon tinted with the bar's colour of its state.
class TabBarButton : public QToolButton {
    Q_OBJECT
public:
    explicit TabBarButton(QWidget *parent = nullptr);

    // The icon as the tab's item gives it; the button shows it tinted.
    void setItemIcon(const QIcon &icon);
    QIcon itemIcon() const { return itemIcon_; }
    void setTint(const QColor &color);
    QColor tint() const { return tint_; }

    // The face the title is set in: 11 pixels, smaller (down to 9) when a long title
    // needs it to fit the tab's width; only a title too long even then is elided.
    QFont titleFont() const;
    static constexpr int titleInset = 3;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon itemIcon_;
    QColor tint_;
};

} // namespace platform
