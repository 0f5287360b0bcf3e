#include "details/CommentTextView.h"

#include "platform/ui/NamedColors.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QtMath>

CommentTextView::CommentTextView(QTextDocument *document, QWidget *parent) : QWidget(parent), document_(document)
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    document_->setDocumentMargin(0);
    // Laid out at a phone's width until the view has its own, so that a text set before the
    // view is shown is not first laid out on endless lines.
    if (document_->textWidth() <= 0)
        document_->setTextWidth(358);
    attachLayout();
}

void CommentTextView::attachLayout()
{
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) { documentResized(size); });
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { update(); });
}


int CommentTextView::heightForWidth(int width) const
{
    if (width <= 0)
        return 0;
    const qreal previous = document_->textWidth();
    if (previous == width)
        return qCeil(document_->size().height());
    // Measured on the view's own document (a copy would not hold the pictures it fetched),
    // quietly, so that a measure does not ask for another layout pass.
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    const bool wasBlocked = layout->blockSignals(true);
    document_->setTextWidth(width);
    const int height = qCeil(document_->size().height());
    if (previous > 0)
        document_->setTextWidth(previous);
    layout->blockSignals(wasBlocked);
    return height;
}

QSize CommentTextView::sizeHint() const
{
    // At the width the text is laid out at: a hint must not lay the text out again.
    const qreal width = document_->textWidth() > 0 ? document_->textWidth() : 358;
    return {qCeil(width), heightForWidth(qCeil(width))};
}

QSize CommentTextView::minimumSizeHint() const { return {0, 0}; }

QString CommentTextView::anchorAt(const QPoint &point) const
{
    return document_->documentLayout()->anchorAt(QPointF(point));
}

void CommentTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(event->rect());
    context.palette = palette();
    context.palette.setColor(QPalette::Text, platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    context.palette.setColor(QPalette::Link, platform::NamedColors::color(QStringLiteral("LinkColor")));
    document_->documentLayout()->draw(&painter, context);
}

void CommentTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (document_->textWidth() != width())
        document_->setTextWidth(width());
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

void CommentTextView::mousePressEvent(QMouseEvent *event)
{
    pressedLink_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    if (pressedLink_.isEmpty())
        event->ignore();
}

void CommentTextView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void CommentTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = pressedLink_;
    pressedLink_.clear();
    if (link.isEmpty() || anchorAt(event->position().toPoint()) != link) {
        event->ignore();
        return;
    }
    emit linkActivated(link);
}
