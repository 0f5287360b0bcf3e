/*
 * Gives a widget that shows a text document its link behaviour: finding links, hit testing,
 * keyboard focus and activation. Links are gathered from the document on demand and cached until
 * its contents change; the focused link is an index into that list, or -1 for none. Mouse and
 * keyboard both end in linkActivated() with the address. Painting isn't done here:
 * addFocusHighlight() adds the focused link to a paint context as a selection.
 */
#include "platform/ui/LinkTextView.h"

#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace platform {

LinkTextView::LinkTextView(QTextDocument *document, QWidget *parent) : QWidget(parent), document_(document)
{
    Accessibility::install();
    setMouseTracking(true);
    connect(document_, &QTextDocument::contentsChanged, this, &LinkTextView::documentChanged);
    documentChanged();
}

void LinkTextView::documentChanged()
{
    // Must come before links() is called, or the focus policy would be decided from the old text.
    linksKnown_ = false;
    // Only a text with links is a stop of the Tab key.
    setFocusPolicy(links().isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // The index may now point past the end of a shorter list. One still in range is kept, even if
    // another link has taken that place.
    if (focusedLink_ >= links().size())
        focusedLink_ = -1;
}

// Rebuilds the list only after a change. The reference points at the cache itself, so its contents
// change with the next rebuild.
const QList<LinkTextView::Link> &LinkTextView::links() const
{
    if (linksKnown_)
        return links_;
    linksKnown_ = true;
    links_.clear();
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const QString href = format.anchorHref();
            // An inline image appears in the text as this placeholder character. A link made only
            // of images is thus left without text and gets its address as its name below.
            const QString shown = QString(fragment.text()).remove(QChar::ObjectReplacementCharacter);
            // A change of format inside a link splits it into fragments. Touching fragments with
            // the same address are joined: 10 to 14 and 14 to 20 become one link from 10 to 20, so
            // it is a single Tab stop.
            if (!links_.isEmpty() && links_.last().href == href && links_.last().end == fragment.position()) {
                links_.last().end = fragment.position() + fragment.length();
                links_.last().text += shown;
                continue;
            }
            links_.append({href, shown, fragment.position(), fragment.position() + fragment.length()});
        }
    }
    for (Link &link : links_) {
        link.text = link.text.simplified();
        if (link.text.isEmpty())
            link.text = link.href;
    }
    return links_;
}

QString LinkTextView::anchorAt(const QPoint &point) const
{
    // The point is used unchanged, so widget and document coordinates are taken to be the same.
    return document_->documentLayout()->anchorAt(QPointF(point));
}

QRect LinkTextView::characterRect(int position) const
{
    const QTextBlock block = document_->findBlock(position);
    const QTextLayout *layout = block.layout();
    if (!block.isValid() || !layout)
        return {};
    const QRectF blockRect = document_->documentLayout()->blockBoundingRect(block);
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return blockRect.toRect();
    // In right-to-left text the next cursor position lies to the left, hence the min and abs
    // below; the width is at least 1 so that the rectangle isn't empty.
    const qreal left = line.cursorToX(inBlock);
    const qreal right = line.cursorToX(inBlock + 1);
    return QRectF(blockRect.left() + qMin(left, right), blockRect.top() + line.y(), qMax(1.0, qAbs(right - left)),
                  line.height())
        .toAlignedRect();
}

QRect LinkTextView::linkRect(int index) const
{
    if (index < 0 || index >= links().size())
        return {};
    const Link &link = links().at(index);
    QRect out;
    // A link may wrap, so its characters are united one by one. For a wrapped link the result is
    // one rectangle spanning all its lines.
    for (int position = link.start; position < link.end; ++position)
        out |= characterRect(position);
    return out;
}

void LinkTextView::focusLink(int index)
{
    if (index < 0 || index >= links().size())
        return;
    // The index is set before the focus is taken: focusInEvent() keeps an index that is already
    // set when the reason is neither Tab nor Backtab.
    setFocusedLink(index);
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void LinkTextView::activateLink(int index)
{
    if (index >= 0 && index < links().size())
        emit linkActivated(links().at(index).href);
}

void LinkTextView::setFocusedLink(int index)
{
    if (focusedLink_ == index)
        return;
    focusedLink_ = index;
    update();
    // Moving between links doesn't move the widget focus, so a screen reader has to be told which
    // child has it now.
    if (index >= 0 && hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void LinkTextView::addFocusHighlight(QAbstractTextDocumentLayout::PaintContext &context) const
{
    if (!hasFocus() || focusedLink_ < 0 || focusedLink_ >= links().size())
        return;
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(document_);
    selection.cursor.setPosition(links().at(focusedLink_).start);
    selection.cursor.setPosition(links().at(focusedLink_).end, QTextCursor::KeepAnchor);
    selection.format.setBackground(palette().color(QPalette::Highlight));
    selection.format.setForeground(palette().color(QPalette::HighlightedText));
    context.selections.append(selection);
}

void LinkTextView::mousePressEvent(QMouseEvent *event)
{
    pressedLink_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    // A press outside a link is passed on to the parent widget.
    if (pressedLink_.isEmpty())
        event->ignore();
}

void LinkTextView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void LinkTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = pressedLink_;
    pressedLink_.clear();
    // Press and release must meet the same address, so dragging off a link cancels it.
    if (link.isEmpty() || anchorAt(event->position().toPoint()) != link) {
        event->ignore();
        return;
    }
    emit linkActivated(link);
}

void LinkTextView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focusedLink_ >= 0) {
            activateLink(focusedLink_);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void LinkTextView::focusInEvent(QFocusEvent *event)
{
    // Backtab enters at the last link and Tab at the first; with no links, size minus one gives
    // the -1 that means none. Other reasons, such as the window becoming active again, keep the
    // link that was focused.
    if (event->reason() == Qt::BacktabFocusReason)
        setFocusedLink(int(links().size()) - 1);
    else if (event->reason() == Qt::TabFocusReason || focusedLink_ < 0)
        setFocusedLink(links().isEmpty() ? -1 : 0);
    QWidget::focusInEvent(event);
    update();
}

void LinkTextView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool LinkTextView::focusNextPrevChild(bool next)
{
    // Steps through the links before letting the focus leave. With three links and index 1, Tab
    // goes to 2; the next target, 3, is out of range, so the focus moves to another widget.
    const int target = focusedLink_ + (next ? 1 : -1);
    if (hasFocus() && focusedLink_ >= 0 && target >= 0 && target < links().size()) {
        setFocusedLink(target);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace platform
