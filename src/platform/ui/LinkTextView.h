#pragma once

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QString>
#include <QWidget>

class QTextDocument;

namespace platform {

// A read-only view of a text document whose links act, by mouse and by keyboard alike.
// A press and release on the same link reports it (linkActivated); Tab enters the view
// on its first link (Shift+Tab on its last) and walks its links before it leaves; Enter
// or Space reports the focused link. The view never follows a link itself, so one rule
// of the owner decides for a click and a key. A screen reader sees the text with its
// links as children it can press (AccessibleLinkText).
class LinkTextView : public QWidget {
    Q_OBJECT
public:
    struct Link {
        QString href;
        QString text; // what it shows; the address when it shows only a picture
        int start = 0; // document positions, end past the last character
        int end = 0;
    };

    explicit LinkTextView(QTextDocument *document, QWidget *parent = nullptr);

    QTextDocument *document() const { return document_; }
    // The link under a point of the view; empty over plain text.
    QString anchorAt(const QPoint &point) const;
    // The document's links in reading order (one per run of one address).
    const QList<Link> &links() const;
    int focusedLink() const { return focusedLink_; }
    // Gives the view the focus on that link.
    void focusLink(int index);
    void activateLink(int index);
    // Where a document position or a link is drawn, in the view's coordinates.
    QRect characterRect(int position) const;
    QRect linkRect(int index) const;

signals:
    void linkActivated(const QString &link);

protected:
    // The focused link's highlight, for the paint context of a subclass's paintEvent.
    void addFocusHighlight(QAbstractTextDocumentLayout::PaintContext &context) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void documentChanged();
    void setFocusedLink(int index);

    QTextDocument *document_ = nullptr;
    mutable QList<Link> links_;
    mutable bool linksKnown_ = false;
    QString pressedLink_;
    int focusedLink_ = -1;
};

} // namespace platform
