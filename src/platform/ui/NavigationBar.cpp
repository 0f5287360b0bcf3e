/*
 * Lays out and paints the bar from two navigation items. setItems() listens to both, and a change
 * of either runs rebuild(), which empties the sides and fills them again from the items' current
 * state. rebuild() ends in applyColors(), which tints the buttons, the arrow and the title; the
 * ground and the hairline are painted in paintEvent(). Colours left invalid fall back to the named
 * ones, and a change of those restyles the bar.
 */
#include "platform/ui/NavigationBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "platform/core/PlatformTexts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NamedColorsNotifier.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"

namespace platform {

namespace {
// Empty until one is set; defaultBackTitle() then asks PlatformTexts at each call.
QString &defaultBack()
{
    static QString title;
    return title;
}
// Marks the buttons widgetFor() makes, so that clearSide() can tell them from custom views, which
// it must not delete.
constexpr const char *itemProperty = "kelvaronBarItem";
} // namespace

QString NavigationBar::defaultBackTitle()
{
    return defaultBack().isEmpty() ? PlatformTexts::text(QStringLiteral("back")) : defaultBack();
}

void NavigationBar::setDefaultBackTitle(const QString &title) { defaultBack() = title; }

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent), back_(new QToolButton(this)), title_(new QLabel(this)), left_(new QHBoxLayout),
      right_(new QHBoxLayout), titleHolder_(new QWidget(this))
{
    // Both calls are needed: applyColors() restyles the children, while the ground and the
    // hairline are read from the named colours only when the bar paints.
    connect(NamedColors::notifier(), &NamedColorsNotifier::changed, this, [this] {
        applyColors();
        update();
    });
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(barHeight);
    back_->setObjectName(QStringLiteral("navigationBackButton"));
    back_->setAutoRaise(true);
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setIconSize(QSize(20, 20));
    back_->setCursor(Qt::PointingHandCursor);
    connect(back_, &QToolButton::clicked, this, &NavigationBar::backRequested);
    title_->setObjectName(QStringLiteral("navigationTitle"));
    // A title that holds markup is shown letter by letter instead of being rendered.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(Fonts::named(QStringLiteral("Montserrat-SemiBold"), 17));
    auto *titleLayout = new QHBoxLayout(titleHolder_);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(title_);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(4);
    auto *leftBox = new QHBoxLayout;
    leftBox->setSpacing(2);
    leftBox->addWidget(back_);
    leftBox->addLayout(left_);
    leftBox->addStretch(1);
    auto *rightBox = new QHBoxLayout;
    rightBox->addStretch(1);
    rightBox->addLayout(right_);
    // Shares of 1, 2 and 1 give both sides equal room, which keeps the title near the middle until
    // one side needs more than its share.
    row->addLayout(leftBox, 1);
    row->addWidget(titleHolder_, 2);
    row->addLayout(rightBox, 1);
    rebuild();
}

// The old items are disconnected first, so an item that has left the bar no longer rebuilds it,
// and one that stays is not connected twice.
void NavigationBar::setItems(NavigationItem *top, NavigationItem *previous)
{
    if (top_)
        disconnect(top_, nullptr, this, nullptr);
    if (previous_)
        disconnect(previous_, nullptr, this, nullptr);
    top_ = top;
    previous_ = previous;
    if (top_)
        connect(top_, &NavigationItem::changed, this, &NavigationBar::rebuild);
    if (previous_)
        connect(previous_, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

// The beneath item's own back title wins, then its title, then the default: an item titled
// "Orders" without a back title gives "Orders".
QString NavigationBar::backButtonTitle() const
{
    if (!previous_)
        return {};
    if (!previous_->backButtonTitle().isEmpty())
        return previous_->backButtonTitle();
    if (!previous_->title().isEmpty())
        return previous_->title();
    return defaultBackTitle();
}

void NavigationBar::clearSide(QHBoxLayout *side)
{
    // takeAt() hands over the layout item, which is deleted below; that does not delete the widget
    // in it.
    while (QLayoutItem *it = side->takeAt(0)) {
        if (QWidget *w = it->widget()) {
            if (w->property(itemProperty).toBool()) {
                // Deletion waits for the event loop because a click can change the item and so
                // rebuild the bar while this very button is still sending its signal. Hiding takes
                // it off the bar meanwhile.
                w->deleteLater();   // a button of ours
                w->hide();
            } else {
                w->hide();           // a custom view: its item owns it
                // Without the bar as parent the view is not destroyed along with it.
                w->setParent(nullptr);
            }
        }
        delete it;
    }
}

QWidget *NavigationBar::widgetFor(BarButtonItem *item)
{
    if (QWidget *custom = item->customView()) {
        custom->setParent(this);
        custom->setEnabled(item->isEnabled());
        custom->show();
        return custom;
    }
    auto *button = new QToolButton(this);
    button->setProperty(itemProperty, true);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setText(item->title());
    button->setIcon(item->icon());
    button->setToolButtonStyle(item->icon().isNull() ? Qt::ToolButtonTextOnly
                               : item->title().isEmpty() ? Qt::ToolButtonIconOnly
                                                         : Qt::ToolButtonTextBesideIcon);
    button->setEnabled(item->isEnabled());
    button->setAccessibleName(item->accessibleName().isEmpty() ? item->title() : item->accessibleName());
    button->setToolTip(item->accessibleName());
    if (!item->accessibleName().isEmpty())
        button->setObjectName(item->accessibleName());
    // With the item as context the connection ends when the item is destroyed, so a button still
    // in the bar then does nothing.
    QPointer<BarButtonItem> guard(item);
    connect(button, &QToolButton::clicked, item, [guard] {
        if (guard)
            guard->trigger();
    });
    return button;
}

void NavigationBar::rebuild()
{
    clearSide(left_);
    clearSide(right_);
    // The last title view leaves the holder before a new one enters. The label title_ never leaves
    // the layout; it is only hidden and shown.
    if (titleView_ && titleView_ != title_) {
        titleHolder_->layout()->removeWidget(titleView_);
        titleView_->hide();
        titleView_->setParent(nullptr);
    }
    titleView_ = nullptr;
    const QList<BarButtonItem *> lefts = top_ ? top_->leftBarButtonItems() : QList<BarButtonItem *>{};
    // Needs a screen beneath. Left items of the top screen replace the button unless the item says
    // they supplement it.
    const bool showBack = top_ && previous_ && !top_->hidesBackButton()
        && (lefts.isEmpty() || top_->leftItemsSupplementBackButton());
    back_->setVisible(showBack);
    back_->setText(showBack ? backButtonTitle() : QString());
    // It shows where it leads, but a screen reader names it for what it does ("Back") and
    // tells where it leads after the name.
    const QString backName = PlatformTexts::text(QStringLiteral("back"));
    back_->setAccessibleName(showBack ? backName : QString());
    back_->setAccessibleDescription(showBack && back_->text() != backName ? back_->text() : QString());
    for (BarButtonItem *item : lefts)
        if (!item->isHidden()) {
            QWidget *w = widgetFor(item);
            left_->addWidget(w);
            w->show();   // a layout would only show it on the next turn
        }
    const QList<BarButtonItem *> rights = top_ ? top_->rightBarButtonItems() : QList<BarButtonItem *>{};
    for (BarButtonItem *item : rights)
        if (!item->isHidden()) {
            QWidget *w = widgetFor(item);
            right_->addWidget(w);
            w->show();
        }
    if (top_ && top_->titleView()) {
        titleView_ = top_->titleView();
        titleView_->setParent(titleHolder_);
        titleHolder_->layout()->addWidget(titleView_);
        titleView_->show();
        title_->hide();
    } else {
        title_->setText(top_ ? top_->title() : QString());
        title_->show();
    }
    applyColors();
}

void NavigationBar::setTintColor(const QColor &color)
{
    tint_ = color;
    applyColors();
}

void NavigationBar::setTitleTextColor(const QColor &color)
{
    titleColor_ = color;
    applyColors();
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    barTint_ = color;
    update();
}

void NavigationBar::setTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}

void NavigationBar::setShowsHairline(bool shows)
{
    hairline_ = shows;
    update();
}

// The style sheet sits on the bar and reaches the tool buttons in it, also those added later.
void NavigationBar::applyColors()
{
    // Without colours of a screen's own the bar wears the named ones.
    const QColor tint = tint_.isValid() ? tint_ : NamedColors::color(QStringLiteral("MainColor"));
    const QColor titleColor = titleColor_.isValid() ? titleColor_ : NamedColors::color(QStringLiteral("HeaderTextColor"));
    QColor wash = tint;
    // 26 of 255 is about a tenth of full strength. HexArgb carries it into the sheet: a tint of
    // #FF1F5CC8 gives a wash of #1A1F5CC8.
    wash.setAlpha(26);
    setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: 8px; padding: 4px 6px;"
                                 " font-size: 16px; font-weight: 500; }"
                                 "QToolButton:hover, QToolButton:focus { background-color: %2; }"
                                 "QToolButton:disabled { color: %3; }")
                      .arg(tint.name(QColor::HexArgb), wash.name(QColor::HexArgb),
                           Style::disabledLook(tint).name(QColor::HexArgb)));
    QPixmap arrow = Images::findPixmap(QStringLiteral("arrowForBackButtonColored"), QSize(20, 20));
    if (!arrow.isNull()) {
        QPainter p(&arrow);
        // SourceIn keeps the arrow's transparency and replaces its colour with the tint. A picture
        // that was not found is skipped, as a null pixmap cannot be painted on, and the button
        // then shows its text alone.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(0, 0), arrow.size()), tint);
    }
    back_->setIcon(QIcon(arrow));
    // The sheet names only QToolButton, so the label takes its colour from the palette.
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, titleColor);
    title_->setPalette(p);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    if (transparent_)
        return;
    QPainter p(this);
    p.fillRect(rect(), barTint_.isValid() ? barTint_ : NamedColors::color(QStringLiteral("SurfaceColor")));
    // The bottom pixel row, inside the bar's fixed height; a transparent bar has returned before
    // it.
    if (hairline_)
        p.fillRect(QRect(0, height() - 1, width(), 1), NamedColors::color(QStringLiteral("SeparatorColor")));
}

} // namespace platform
