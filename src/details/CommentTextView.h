#pragma once

#include "platform/ui/LinkTextView.h"

class QTextDocument;

// A read-only view of a comment's text document that is as high as its text at the view's
// width (height for width), for stacks that grow with their content. Its links (a word or
// a picture) are reported by click and keyboard alike; the text is never edited, and
// links are never followed by the view itself.
class CommentTextView : public platform::LinkTextView {
    Q_OBJECT
public:
    explicit CommentTextView(QTextDocument *document, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void attachLayout();
    void documentResized(const QSizeF &size);

    int lastHeight_ = -1;
};
