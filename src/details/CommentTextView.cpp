#include "details/CommentTextView.h"

#include "platform/ui/NamedColors.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QtMath>

CommentTextView::CommentTextView(QTextDocument *document, QWidget *parent)
    : platform::LinkTextView(document, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    document->setDocumentMargin(0);
    // Laid out at a phone's width until the view has its own, so that a text set before the
    // view is shown is not first laid out on endless lines.
    if (document->textWidth() <= 0)
        document->setTextWidth(358);
    attachLayout();
}

void CommentTextView::attachLayout()
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) { documentResized(size); });
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { update(); });
}


int CommentTextView::heightForWidth(int width) const
{
    if (width <= 0)
        return 0;
    const qreal previous = document()->textWidth();
    if (previous == width)
        return qCeil(document()->size().height());
    // Measured on the view's own document (a copy would not hold the pictures it fetched),
    // quietly, so that a measure does not ask for another layout pass.
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const bool wasBlocked = layout->blockSignals(true);
    document()->setTextWidth(width);
    const int height = qCeil(document()->size().height());
    if (previous > 0)
        document()->setTextWidth(previous);
    layout->blockSignals(wasBlocked);
    return height;
}

QSize CommentTextView::sizeHint() const
{
    // At the width the text is laid out at: a hint must not lay the text out again.
    const qreal width = document()->textWidth() > 0 ? document()->textWidth() : 358;
    return {qCeil(width), heightForWidth(qCeil(width))};
}

QSize CommentTextView::minimumSizeHint() const { return {0, 0}; }

void CommentTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(event->rect());
    context.palette = palette();
    context.palette.setColor(QPalette::Text, platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    context.palette.setColor(QPalette::Link, platform::NamedColors::color(QStringLiteral("LinkColor")));
    addFocusHighlight(context);
    document()->documentLayout()->draw(&painter, context);
}

void CommentTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (document()->textWidth() != width())
        document()->setTextWidth(width());
}

void CommentTextView::documentResized(const QSizeF &size)
{
    // The size comes with the signal: asking the document for it would lay out the whole text
    // again at every step of an import.
    const int height = qCeil(size.height());
    if (height != lastHeight_) {
        lastHeight_ = height;
        updateGeometry();
    }
    update();
}
