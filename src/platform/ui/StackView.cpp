/*
 * Lays out child widgets in a row or column on top of a QBoxLayout. views_ holds the order and
 * box_ has to follow it, so each insertion and removal changes both at the same position.
 * Alignment is stored per item in the layout, which is why a new axis or alignment goes through
 * rebuild(). Views are held by QPointer, since a view may be deleted elsewhere while it is still
 * arranged.
 */
#include "platform/ui/StackView.h"

#include <QBoxLayout>
#include <QVariant>

#include <algorithm>

namespace platform {

namespace {
// Dynamic property that marks a view hidden by its removal from a stack, as opposed to one its
// owner hid.
const char *const kHiddenByStack = "kelvaronHiddenByStack";
}

StackView::StackView(Axis axis, QWidget *parent) : QWidget(parent), axis_(axis)
{
    box_ = new QBoxLayout(axis == Axis::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
}

void StackView::setAxis(Axis axis)
{
    axis_ = axis;
    box_->setDirection(axis == Axis::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    rebuild();
}

void StackView::setSpacing(int spacing) { box_->setSpacing(spacing); }
int StackView::spacing() const { return box_->spacing(); }

void StackView::setAlignment(Alignment a)
{
    alignment_ = a;
    rebuild();
}

void StackView::setLayoutMargins(const QMargins &m) { box_->setContentsMargins(m); }

Qt::Alignment StackView::crossAlignment() const
{
    const bool vertical = axis_ == Axis::Vertical;
    switch (alignment_) {
    // With no alignment flag the box layout stretches an item across its whole breadth.
    case Alignment::Fill:
        return {};
    case Alignment::Leading:
        return vertical ? Qt::AlignLeft : Qt::AlignTop;
    case Alignment::Center:
        return vertical ? Qt::AlignHCenter : Qt::AlignVCenter;
    case Alignment::Trailing:
        return vertical ? Qt::AlignRight : Qt::AlignBottom;
    }
    return {};
}

// For a view already arranged this index is one too high, and the clamp corrects it: adding A
// again to [A, B] asks for 2, the list shrinks to [B], and A goes in at 1.
void StackView::addArrangedSubview(QWidget *view) { insertArrangedSubview(view, int(views_.size())); }

void StackView::insertArrangedSubview(QWidget *view, int index)
{
    if (!view)
        return;
    // The view's old entry goes before the index is clamped, so the index counts the other views
    // only: moving A to 2 in [A, B, C] leaves [B, C] and gives [B, C, A]. Entries of deleted views
    // go too, because the layout has already dropped them and positions would no longer match.
    views_.removeIf([view](const QPointer<QWidget> &v) { return !v || v == view; });
    const int at = std::clamp(index, 0, int(views_.size()));
    views_.insert(at, view);
    if (view->parentWidget() != this)
        view->setParent(this);
    box_->removeWidget(view);
    box_->insertWidget(at, view, 0, crossAlignment());
    // A view hidden on purpose stays hidden; one never shown, or hidden only because it
    // was taken out of a stack, appears. In a stack that is not on screen such a view shows
    // with the stack: shown now, its layout would be worked out at once, at a width it does
    // not have yet.
    const bool appears = view->property(kHiddenByStack).toBool()
                         || !view->testAttribute(Qt::WA_WState_ExplicitShowHide) || !view->isHidden();
    if (appears && (isVisible() || view->isHidden()))
        view->show();
    // An invalid QVariant removes the property, so a later hide by the owner is not mistaken for
    // the stack's.
    view->setProperty(kHiddenByStack, QVariant());
}

void StackView::removeArrangedSubview(QWidget *view)
{
    if (!view)
        return;
    const auto before = views_.size();
    views_.removeIf([view](const QPointer<QWidget> &v) { return !v || v == view; });
    if (views_.size() == before)
        return;
    box_->removeWidget(view);
    // Only a view that was showing gets the mark. One its owner had hidden goes without it, and so
    // stays hidden when it is added again.
    if (!view->isHidden()) {
        view->hide();
        view->setProperty(kHiddenByStack, true);
    }
}

void StackView::removeAllArrangedSubviews()
{
    const QList<QPointer<QWidget>> all = views_;
    views_.clear();
    for (const QPointer<QWidget> &v : all) {
        if (!v)
            continue;
        box_->removeWidget(v);
        v->hide();
        // Deletion waits for the event loop, so a view may trigger this from its own signal
        // handler; the hide() above takes it off the screen at once.
        v->deleteLater();
    }
}

QList<QWidget *> StackView::arrangedSubviews() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &v : views_)
        if (v)
            out << v.data();
    return out;
}

void StackView::rebuild()
{
    for (const QPointer<QWidget> &v : std::as_const(views_))
        if (v)
            box_->removeWidget(v);
    // The index counts living views only, so entries of deleted ones leave no holes in the
    // layout's positions.
    int i = 0;
    for (const QPointer<QWidget> &v : std::as_const(views_))
        if (v)
            box_->insertWidget(i++, v, 0, crossAlignment());
}

} // namespace platform
