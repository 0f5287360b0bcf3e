#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace platform {

class LinkTextView;

// The screen reader's face of a LinkTextView: read-only text (with a text interface over
// the document) whose children are its links, each a link object named by what it shows,
// with its address as its description, that takes the focus and is pressed as a click on
// it would be.
class AccessibleLinkText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleLinkText(LinkTextView *view);
    ~AccessibleLinkText() override;

    void *interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // Text interface: the document's plain text, its positions as offsets.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    LinkTextView *view() const;
    QString plainText() const;

    mutable QList<QAccessible::Id> links_;
};

} // namespace platform
