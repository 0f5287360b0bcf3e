/*
 * Answers a screen reader's questions about a LinkTextView by reading the view's current links,
 * focus and document each time. The state kept here is the list of registered ids for the link
 * objects, which child() fills on demand. A link object holds the view and an index, and goes back
 * to the view for its words, place, focus and actions. Points and rectangles cross this interface
 * in screen coordinates and are mapped to and from the view's own.
 */
#include "platform/ui/AccessibleLinkText.h"

#include "platform/ui/LinkTextView.h"

#include <QPointer>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

namespace platform {

namespace {

// One link of the text: no widget of its own, so it answers through its view.
class AccessibleTextLink : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTextLink(LinkTextView *view, int index) : view_(view), index_(index) {}

    // Fails when the view is destroyed or when its list of links has become shorter than this
    // index; the other methods check it before they touch a link. The index is not tested for
    // being negative, because child() creates these objects with indexes from 0 up.
    bool isValid() const override { return view_ && index_ < view_->links().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::Link; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const LinkTextView::Link &link = view_->links().at(index_);
        switch (t) {
        case QAccessible::Name:
            return link.text;
        case QAccessible::Value:
            return link.href;
        case QAccessible::Description: {
            // Where it goes, said after its words: the address as the text resolves it, not
            // again when the words are the address.
            const QUrl href(link.href);
            // A relative address is resolved only against a valid base; without one it is
            // described as it is written.
            const QUrl base = view_->document()->baseUrl();
            const QString address =
                (href.isRelative() && base.isValid() ? base.resolved(href) : href).toDisplayString();
            return address == link.text ? QString() : address;
        }
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = view_->linkRect(index_);
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        // An object can outlive its link, since the parent keeps it registered; it then reports
        // itself as invisible instead of reading past the list.
        if (!isValid() || !view_->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.focusable = true;
        s.linked = true;
        // Both tests are needed: the view can remember a focused link while the keyboard focus is
        // in another widget.
        s.focused = view_->hasFocus() && view_->focusedLink() == index_;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The action interface is a second base class, so the cast must shift the pointer to that
        // base before it becomes a void pointer.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction())
            view_->activateLink(index_);
        else if (name == setFocusAction())
            view_->focusLink(index_);
    }

private:
    // Becomes null when the view is destroyed, which isValid() relies on.
    QPointer<LinkTextView> view_;
    int index_;
};

} // namespace

AccessibleLinkText::AccessibleLinkText(LinkTextView *view) : QAccessibleWidget(view, QAccessible::StaticText) {}

AccessibleLinkText::~AccessibleLinkText()
{
    // Registering handed the link objects to Qt's accessibility cache, so they are deleted there
    // by id and not with delete.
    for (QAccessible::Id id : std::as_const(links_))
        QAccessible::deleteAccessibleInterface(id);
}

LinkTextView *AccessibleLinkText::view() const { return static_cast<LinkTextView *>(widget()); }

QString AccessibleLinkText::plainText() const { return view()->document()->toPlainText(); }

void *AccessibleLinkText::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    // The base class still answers for the interfaces it supports itself.
    return QAccessibleWidget::interface_cast(t);
}

QString AccessibleLinkText::text(QAccessible::Text t) const
{
    const QString set = QAccessibleWidget::text(t);
    // A name set on the widget wins. Otherwise the document's text is the name, without the
    // placeholder characters of embedded objects and with line breaks and runs of spaces folded
    // into single spaces. Text offsets refer to plainText(), not to this shortened form.
    if (t == QAccessible::Name && set.isEmpty())
        return QString(plainText()).remove(QChar::ObjectReplacementCharacter).simplified();
    return set;
}

QAccessible::State AccessibleLinkText::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    return s;
}

int AccessibleLinkText::childCount() const { return int(view()->links().size()); }

QAccessibleInterface *AccessibleLinkText::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Fills the gap up to the index, so that a position in links_ is also the link's index: a
    // first call for child 2 registers 0, 1 and 2. Entries stay when the view's links become
    // fewer, and serve again if the list grows.
    while (links_.size() <= index)
        links_.append(QAccessible::registerAccessibleInterface(new AccessibleTextLink(view(), int(links_.size()))));
    return QAccessible::accessibleInterface(links_.at(index));
}

int AccessibleLinkText::indexOfChild(const QAccessibleInterface *child) const
{
    // Stops at the shorter list: links not yet asked for have no object, and objects beyond the
    // current links are no longer children.
    for (int i = 0; i < links_.size() && i < childCount(); ++i) {
        if (QAccessible::accessibleInterface(links_.at(i)) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface *AccessibleLinkText::focusChild() const
{
    // With no link focused the index is negative, and child() turns that into null.
    return view()->hasFocus() ? child(view()->focusedLink()) : nullptr;
}

QAccessibleInterface *AccessibleLinkText::childAt(int x, int y) const
{
    const QPoint local = view()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i) {
        if (view()->linkRect(i).contains(local))
            return child(i);
    }
    return nullptr;
}

void AccessibleLinkText::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int AccessibleLinkText::cursorPosition() const
{
    const int focused = view()->focusedLink();
    // There is no caret in this text, so the start of the focused link stands for it, or 0 without
    // one.
    return focused >= 0 ? view()->links().at(focused).start : 0;
}

QString AccessibleLinkText::text(int startOffset, int endOffset) const
{
    const QString all = plainText();
    // A reversed range must stop here, because mid() reads a length of -1 as "to the end". An end
    // past the text is simply cut: 8 to 20 in ten characters gives the last two.
    if (startOffset < 0 || endOffset < startOffset)
        return {};
    return all.mid(startOffset, endOffset - startOffset);
}

int AccessibleLinkText::characterCount() const { return int(plainText().size()); }

QRect AccessibleLinkText::characterRect(int offset) const
{
    const QRect local = view()->characterRect(offset);
    // A null rectangle stays null; mapping it would turn "no such character" into a real place on
    // the screen.
    return local.isNull() ? QRect() : QRect(view()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleLinkText::offsetAtPoint(const QPoint &point) const
{
    // The fuzzy hit gives the nearest position when the point is not exactly on a character.
    return view()->document()->documentLayout()->hitTest(QPointF(view()->mapFromGlobal(point)), Qt::FuzzyHit);
}

QString AccessibleLinkText::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

} // namespace platform
