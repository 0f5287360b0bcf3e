#include "platform/ui/ViewBorder.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace platform {

namespace {
const char *const kColor = "kelvaronBorderColor";
const char *const kWidth = "kelvaronBorderWidth";
const char *const kRadius = "kelvaronCornerRadius";
} // namespace

ViewBorder::ViewBorder(QWidget *view) : QWidget(view)
{
    setObjectName(QStringLiteral("kelvaronBorder"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view->installEventFilter(this);
    follow();
    show();
}

ViewBorder *ViewBorder::of(const QWidget *view)
{
    return view ? view->findChild<ViewBorder *>(QStringLiteral("kelvaronBorder"), Qt::FindDirectChildrenOnly) : nullptr;
}

ViewBorder *ViewBorder::ensure(QWidget *view)
{
    if (ViewBorder *b = of(view))
        return b;
    return new ViewBorder(view);
}

void ViewBorder::setBorderColor(QWidget *view, const std::optional<QColor> &color)
{
    if (!view)
        return;
    view->setProperty(kColor, color && color->isValid() ? QVariant(*color) : QVariant());
    ensure(view)->update();
}

QByteArray ViewBorder::colorPropertyName() { return QByteArray(kColor); }

std::optional<QColor> ViewBorder::borderColor(const QWidget *view)
{
    const QVariant v = view ? view->property(kColor) : QVariant();
    if (!v.isValid())
        return std::nullopt;
    return v.value<QColor>();
}

void ViewBorder::setBorderWidth(QWidget *view, qreal width)
{
    if (!view)
        return;
    view->setProperty(kWidth, qMax(0.0, width));
    ensure(view)->update();
}

qreal ViewBorder::borderWidth(const QWidget *view) { return view ? view->property(kWidth).toReal() : 0; }

void ViewBorder::setCornerRadius(QWidget *view, qreal radius)
{
    if (!view)
        return;
    view->setProperty(kRadius, qMax(0.0, radius));
    ensure(view)->update();
}

qreal ViewBorder::cornerRadius(const QWidget *view) { return view ? view->property(kRadius).toReal() : 0; }

void ViewBorder::follow()
{
    if (QWidget *view = parentWidget()) {
        setGeometry(view->rect());
        raise();
    }
}

bool ViewBorder::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget()) {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::ChildAdded:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return false;
}

void ViewBorder::paintEvent(QPaintEvent *)
{
    QWidget *view = parentWidget();
    const std::optional<QColor> color = borderColor(view);
    const qreal width = borderWidth(view);
    if (!color || width <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(*color, width));
    p.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const qreal radius = qMax(0.0, cornerRadius(view) - width / 2);
    p.drawRoundedRect(r, radius, radius);
}

} // namespace platform
