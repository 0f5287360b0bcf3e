/*
 * Paints a tab in full, with its icon above its title in one tint and a faint patch behind them
 * while it has focus. The setters store the icon and tint and ask for a repaint; paintEvent()
 * works out font and positions afresh each time.
 */
#include "platform/ui/TabBarButton.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {
constexpr int iconSide = 24;

// Keeps only the icon's shape: its alpha stays and its colours give way to the tint. A null pixmap
// goes back untouched, as it cannot be painted on.
QPixmap tinted(const QIcon &icon, const QColor &color, qreal dpr)
{
    QPixmap pm = icon.pixmap(QSize(iconSide, iconSide), dpr);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), pm.size()), color);
    return pm;
}
} // namespace

TabBarButton::TabBarButton(QWidget *parent) : QToolButton(parent)
{
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::PageTab);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void TabBarButton::setItemIcon(const QIcon &icon)
{
    itemIcon_ = icon;
    setIcon(icon);
    update();
}

void TabBarButton::setTint(const QColor &color)
{
    tint_ = color;
    update();
}

// Tries sizes 11 and 10 and settles for 9 without measuring, so a long title can still be too
// wide; paintEvent() then shortens it.
QFont TabBarButton::titleFont() const
{
    const QString face = isChecked() ? QStringLiteral("Montserrat-SemiBold") : QStringLiteral("Montserrat-Medium");
    const int room = width() - 2 * titleInset;
    // Both states measure with the wider face, so a tab does not change size when chosen.
    for (int size = 11; size > 9; --size)
        if (QFontMetrics(Fonts::named(QStringLiteral("Montserrat-SemiBold"), size)).horizontalAdvance(text()) <= room)
            return Fonts::named(face, size);
    return Fonts::named(face, 9);
}

void TabBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint_.isValid() ? tint_ : palette().color(QPalette::ButtonText);
    const QRect area = rect();

    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(area).adjusted(4, 3, -4, -3), 10, 10);
        QColor glow = NamedColors::color(QStringLiteral("MainColor"));
        glow.setAlpha(28);
        p.fillPath(ring, glow);
    }

    const QFont font = titleFont();
    const QFontMetrics fm(font);
    const int gap = 3;
    const bool hasIcon = !itemIcon_.isNull();
    // Icon, gap and title are centred as one block: in a tab 52 high with a text line of 14, the
    // block is 24 + 3 + 14 = 41 and starts at 5. Without an icon the title is centred alone.
    const int contentHeight = (hasIcon ? iconSide + gap : 0) + fm.height();
    int y = area.top() + (area.height() - contentHeight) / 2;
    if (hasIcon) {
        const QPixmap pm = tinted(itemIcon_, color, devicePixelRatioF());
        p.drawPixmap(QRect(area.center().x() - iconSide / 2, y, iconSide, iconSide), pm);
        y += iconSide + gap;
    }
    p.setFont(font);
    p.setPen(color);
    // Uses the same inset as titleFont(), so a title that fitted there is not cut here.
    const QString title = fm.elidedText(text(), Qt::ElideRight, area.width() - 2 * titleInset);
    p.drawText(QRect(area.left() + titleInset, y, area.width() - 2 * titleInset, fm.height()),
               Qt::AlignHCenter | Qt::AlignTop, title);
}

} // namespace platform
