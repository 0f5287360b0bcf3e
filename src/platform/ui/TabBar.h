#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QToolButton;

namespace platform {

// The row of tabs at the bottom of a tab bar controller: one button per tab with its
// icon, title and badge (a small label over the button's corner, hidden while empty).
class TabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;

    explicit TabBar(QWidget *parent = nullptr);

    int count() const { return int(buttons_.size()); }
    void setCount(int count);
    void setTab(int index, const QString &title, const QIcon &icon, const QString &badge);
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    QToolButton *button(int index) const;
    QLabel *badgeLabel(int index) const;
    QString badgeText(int index) const;

    void setTintColor(const QColor &color);
    void setUnselectedItemTintColor(const QColor &color);
    // What every tab bar made from now on uses for unselected items.
    static void setDefaultUnselectedItemTintColor(const QColor &color);

signals:
    void tabTapped(int index);

protected:
    // Left and Right move the focus along the tabs.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeBadges();
    void applyColors();

    QList<QToolButton *> buttons_;
    QList<QLabel *> badges_;
    QButtonGroup *group_;
    int current_ = -1;
    QColor tint_;
    QColor unselectedTint_;
};

} // namespace platform
