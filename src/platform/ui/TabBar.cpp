#include "platform/ui/TabBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace platform {

namespace {
QColor &defaultUnselected()
{
    static QColor color(Qt::darkGray);
    return color;
}
} // namespace

void TabBar::setDefaultUnselectedItemTintColor(const QColor &color) { defaultUnselected() = color; }

TabBar::TabBar(QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)), tint_(QColor(0, 122, 255)), unselectedTint_(defaultUnselected())
{
    setObjectName(QStringLiteral("tabBar"));
    setFixedHeight(barHeight);
    group_->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A tap never unchecks the tab by itself; the controller decides what is selected.
        setCurrentIndex(current_);
        emit tabTapped(id);
    });
}

void TabBar::setCount(int count)
{
    while (buttons_.size() > count) {
        delete buttons_.takeLast();
        badges_.removeLast();
    }
    auto *row = static_cast<QHBoxLayout *>(layout());
    while (buttons_.size() < count) {
        const int index = int(buttons_.size());
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("tabBarButton%1").arg(index));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setIconSize(QSize(24, 24));
        group_->addButton(button, index);
        row->addWidget(button, 1);
        button->show();
        auto *badge = new QLabel(button);
        badge->setObjectName(QStringLiteral("tabBadge"));
        badge->setTextFormat(Qt::PlainText);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral(
            "QLabel { background-color: #ff3b30; color: white; border-radius: 9px; padding: 0 5px; font-size: 11px; }"));
        badge->hide();
        buttons_.append(button);
        badges_.append(badge);
    }
    setCurrentIndex(current_ < count ? current_ : -1);
}

void TabBar::setTab(int index, const QString &title, const QIcon &icon, const QString &badge)
{
    if (index < 0 || index >= count())
        return;
    QToolButton *button = buttons_[index];
    button->setText(title);
    button->setIcon(icon);
    QLabel *label = badges_[index];
    label->setText(badge);
    label->setVisible(!badge.isEmpty());
    placeBadges();
}

void TabBar::setCurrentIndex(int index)
{
    current_ = index;
    for (int i = 0; i < count(); ++i)
        buttons_[i]->setChecked(i == index);
    applyColors();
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

void TabBar::applyColors()
{
    for (int i = 0; i < count(); ++i) {
        const QColor c = i == current_ ? tint_ : unselectedTint_;
        buttons_[i]->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(c.name()));
    }
}

void TabBar::placeBadges()
{
    for (int i = 0; i < count(); ++i) {
        QLabel *badge = badges_[i];
        if (!badge->isVisibleTo(buttons_[i]))
            continue;
        badge->adjustSize();
        const int w = qMax(18, badge->width());
        badge->resize(w, 18);
        badge->move(buttons_[i]->width() / 2 + 6, 2);
        badge->raise();
    }
}

void TabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadges();
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(248, 248, 248));
    p.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 40));
}

} // namespace platform
