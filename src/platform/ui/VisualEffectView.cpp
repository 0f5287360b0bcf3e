/*
 * Fills the widget with one translucent colour chosen by the blur style; nothing beneath it is
 * read or blurred, and a new style only takes effect through the repaint it asks for.
 */
#include "platform/ui/VisualEffectView.h"

#include <QPainter>

namespace platform {

VisualEffectView::VisualEffectView(BlurStyle style, QWidget *parent) : QWidget(parent), style_(style)
{
    // Keeps Qt from filling a background first, so the tones' alpha shows what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
}

void VisualEffectView::setBlurStyle(BlurStyle style)
{
    style_ = style;
    update();
}

void VisualEffectView::paintEvent(QPaintEvent *)
{
    QColor tone;
    switch (style_) {
    case BlurStyle::ExtraLight: tone = QColor(255, 255, 255, 230); break;
    case BlurStyle::Light: tone = QColor(250, 250, 250, 200); break;
    case BlurStyle::Dark: tone = QColor(20, 20, 20, 190); break;
    case BlurStyle::Regular: tone = QColor(240, 240, 240, 190); break;
    case BlurStyle::Prominent: tone = QColor(235, 235, 235, 235); break;
    }
    QPainter p(this);
    p.fillRect(rect(), tone);
}

} // namespace platform
