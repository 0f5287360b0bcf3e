#include "platform/ui/FloatingActionButton.h"

#include "platform/ui/NamedColors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

FloatingActionButton::FloatingActionButton(const QIcon &image, QWidget *parent)
    : QAbstractButton(parent), color_(NamedColors::color(QStringLiteral("SecondaryColor")))
{
    setObjectName(QStringLiteral("floatingActionButton"));
    setIcon(image);
    setIconSize(QSize(24, 24));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(diameter, diameter);
}

void FloatingActionButton::display(QWidget *in, int bottomInset, int trailingInset, int safeAreaInset)
{
    if (host_)
        host_->removeEventFilter(this);
    host_ = in;
    bottom_ = bottomInset;
    trailing_ = trailingInset;
    safeArea_ = safeAreaInset;
    if (!in)
        return;
    if (parentWidget() != in)
        setParent(in);
    in->installEventFilter(this);
    place();
    raise();
}

void FloatingActionButton::place()
{
    if (!host_)
        return;
    const bool rtl = host_->layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? trailing_ : host_->width() - trailing_ - diameter;
    setGeometry(x, host_->height() - bottom_ - safeArea_ - diameter, diameter, diameter);
}

bool FloatingActionButton::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == host_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutDirectionChange))
        place();
    if (watched == host_ && e->type() == QEvent::ChildAdded)
        raise();
    return false;
}

void FloatingActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(r.translated(0, 2));
    p.setBrush(isDown() ? color_.darker(120) : color_);
    p.drawEllipse(r);
    const QSize s = iconSize();
    icon().paint(&p, QRect(QPoint(int(r.center().x()) - s.width() / 2, int(r.center().y()) - s.height() / 2), s));
}

} // namespace platform
