#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace platform {

class BarButtonItem;
class NavigationItem;

// The bar above a navigation stack: the back button (titled after the screen beneath, named
// "Back" for a screen reader with that title as its description), the top screen's left
// items, its title (or title widget) in the middle and its right items. Buttons are
// QToolButtons titled like their items.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;

    explicit NavigationBar(QWidget *parent = nullptr);

    // top: the item shown; previous: the one beneath (names the back button), or nullptr.
    void setItems(NavigationItem *top, NavigationItem *previous);
    NavigationItem *topItem() const { return top_; }

    QToolButton *backButton() const { return back_; }
    QLabel *titleLabel() const { return title_; }
    QString backButtonTitle() const;

    void setTintColor(const QColor &color);
    void setTitleTextColor(const QColor &color);
    void setBarTintColor(const QColor &color);
    QColor barTintColor() const { return barTint_; }
    // No background and no hairline of its own: the screen shows through.
    void setTransparent(bool transparent);
    void setShowsHairline(bool shows);

    // The text the back button shows when the screen beneath has no title.
    static QString defaultBackTitle();
    static void setDefaultBackTitle(const QString &title);

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QWidget *widgetFor(BarButtonItem *item);
    void clearSide(QHBoxLayout *side);
    void applyColors();

    QPointer<NavigationItem> top_;
    QPointer<NavigationItem> previous_;
    QToolButton *back_;
    QLabel *title_;
    QHBoxLayout *left_;
    QHBoxLayout *right_;
    QWidget *titleHolder_;
    QPointer<QWidget> titleView_;
    QColor tint_;
    QColor titleColor_;
    QColor barTint_;
    bool transparent_ = false;
    bool hairline_ = true;
};

} // namespace platform
