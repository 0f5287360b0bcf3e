/*
 * Shows a row of checkable tab buttons with badges and reports taps, leaving the choice of the
 * current tab to its owner. buttons_ and badges_ run in parallel, and a button's index is also its
 * id in the group. A tap puts the old selection back and emits tabTapped; the owner answers with
 * setCurrentIndex(), which updates checks, focus and colours. setCount() has to come before
 * setTab(), which ignores an index without a button.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/NamedColors.h"
#include "platform/ui/NamedColorsNotifier.h"
#include "platform/ui/TabBarButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace platform {

namespace {
// Invalid until someone sets it, and an invalid colour makes applyColors() use the named one.
QColor &defaultUnselected()
{
    static QColor color;
    return color;
}
} // namespace

void TabBar::setDefaultUnselectedItemTintColor(const QColor &color) { defaultUnselected() = color; }

TabBar::TabBar(QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)), unselectedTint_(defaultUnselected())
{
    // Until a screen sets colours of its own, the bar follows the named colours.
    connect(NamedColors::notifier(), &NamedColorsNotifier::changed, this, &TabBar::applyColors);
    setObjectName(QStringLiteral("tabBar"));
    setFixedHeight(barHeight);
    group_->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    // idClicked comes from clicks and not from setChecked(), so setting the index in the handler
    // cannot call it again.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A tap never unchecks the tab by itself; the controller decides what is selected.
        setCurrentIndex(current_);
        emit tabTapped(id);
    });
}

// Adds or removes tabs at the end, so the remaining ones keep their index and content. The count
// must be zero or more.
void TabBar::setCount(int count)
{
    while (buttons_.size() > count) {
        // The badge is a child of the button and dies with it, so only its pointer is left to
        // drop.
        delete buttons_.takeLast();
        badges_.removeLast();
    }
    auto *row = static_cast<QHBoxLayout *>(layout());
    while (buttons_.size() < count) {
        const int index = int(buttons_.size());
        auto *button = new TabBarButton(this);
        button->setObjectName(QStringLiteral("tabBarButton%1").arg(index));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setIconSize(QSize(24, 24));
        // Lets eventFilter() see the arrow keys before the button does.
        button->installEventFilter(this);
        group_->addButton(button, index);
        row->addWidget(button, 1);
        button->show();
        auto *badge = new QLabel(button);
        badge->setObjectName(QStringLiteral("tabBadge"));
        badge->setTextFormat(Qt::PlainText);
        badge->setAlignment(Qt::AlignCenter);
        // The radius of 9 is half the height of 18 that placeBadges() gives, which makes the ends
        // round.
        badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; border-radius: 9px;"
                                            " padding: 0 5px; font-size: 11px; font-weight: 700; }")
                                 .arg(NamedColors::color(QStringLiteral("AlertBackColor")).name()));
        badge->hide();
        buttons_.append(button);
        badges_.append(badge);
    }
    // Keeps the selection while its tab exists and otherwise falls back to -1: with index 3
    // current, a count of 3 gives -1. The call also colours the new buttons.
    setCurrentIndex(current_ < count ? current_ : -1);
}

void TabBar::setTab(int index, const QString &title, const QIcon &icon, const QString &badge)
{
    if (index < 0 || index >= count())
        return;
    auto *button = static_cast<TabBarButton *>(buttons_[index]);
    button->setText(title);
    button->setItemIcon(icon);
    QLabel *label = badges_[index];
    label->setText(badge);
    // Has to precede placeBadges(), which skips hidden badges.
    label->setVisible(!badge.isEmpty());
    placeBadges();
}

void TabBar::setCurrentIndex(int index)
{
    current_ = index;
    // The tabs are one Tab stop, the selected tab (Left and Right move along them), as the
    // group makes of the tab last focused.
    for (int i = 0; i < count(); ++i) {
        buttons_[i]->setChecked(i == index);
        // With a negative index each tab accepts the Tab key, so the keyboard can still reach the
        // bar.
        buttons_[i]->setFocusPolicy(i == index || index < 0 ? Qt::TabFocus : Qt::NoFocus);
    }
    applyColors();
}

// Moves only the focus; the selected tab stays as it is.
bool TabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int at = int(buttons_.indexOf(static_cast<QToolButton *>(watched)));
        const int step = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
        if (at >= 0 && step != 0 && key->modifiers() == Qt::NoModifier) {
            // In a right-to-left layout the next index lies to the left, so the step is turned
            // round.
            const int next = at + (layoutDirection() == Qt::RightToLeft ? -step : step);
            if (next >= 0 && next < count())
                buttons_[next]->setFocus(Qt::TabFocusReason);
            // The key is swallowed at the ends of the row too, so an arrow does not carry the
            // focus out of the bar.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QToolButton *TabBar::button(int index) const { return index >= 0 && index < count() ? buttons_[index] : nullptr; }
QLabel *TabBar::badgeLabel(int index) const { return index >= 0 && index < count() ? badges_[index] : nullptr; }

QString TabBar::badgeText(int index) const
{
    QLabel *label = badgeLabel(index);
    return label && !label->text().isEmpty() ? label->text() : QString();
}

void TabBar::setTintColor(const QColor &color)
{
    tint_ = color;
    applyColors();
}

void TabBar::setUnselectedItemTintColor(const QColor &color)
{
    unselectedTint_ = color;
    applyColors();
}

// A valid colour set on the bar wins. The named colours are looked up on each call, which is how a
// change from the notifier gets in.
void TabBar::applyColors()
{
    const QColor selected = tint_.isValid() ? tint_ : NamedColors::color(QStringLiteral("MainColor"));
    const QColor unselected = unselectedTint_.isValid() ? unselectedTint_
                                                        : NamedColors::color(QStringLiteral("UnselectedTabColor"));
    for (int i = 0; i < count(); ++i)
        static_cast<TabBarButton *>(buttons_[i])->setTint(i == current_ ? selected : unselected);
}

void TabBar::placeBadges()
{
    for (int i = 0; i < count(); ++i) {
        QLabel *badge = badges_[i];
        // Asks whether the badge would show along with its button; isVisible() would be false for
        // all badges while the bar is not on screen yet.
        if (!badge->isVisibleTo(buttons_[i]))
            continue;
        badge->adjustSize();
        // At least as wide as high: a badge measured at 14 becomes an 18 by 18 circle, one at 26
        // becomes a 26 by 18 pill.
        const int w = qMax(18, badge->width());
        badge->resize(w, 18);
        // The left edge goes 4 px right of the button's middle: at 49 on a button 90 wide.
        badge->move(buttons_[i]->width() / 2 + 4, 4);
        badge->raise();
    }
}

void TabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The badges are in no layout, so they have to be placed again when the buttons change width.
    placeBadges();
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), NamedColors::color(QStringLiteral("SurfaceColor")));
    p.fillRect(QRect(0, 0, width(), 1), NamedColors::color(QStringLiteral("SeparatorColor")));
}

} // namespace platform
