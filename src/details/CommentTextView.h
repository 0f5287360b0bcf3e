#pragma once

#include <QString>
#include <QWidget>

class QTextDocument;

// A read-only view of a text document that is as high as its text at the view's width
// (height for width), for stacks that grow with their content. A press and release on the
// same link (a word or a picture) reports the link; nothing else is taken, the text is
// never edited, and links are never followed by the view itself.
class CommentTextView : public QWidget {
    Q_OBJECT
public:
    explicit CommentTextView(QTextDocument *document, QWidget *parent = nullptr);

    QTextDocument *document() const { return document_; }
    // The link under a point of the view; empty over plain text.
    QString anchorAt(const QPoint &point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkActivated(const QString &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void attachLayout();
    void documentResized(const QSizeF &size);

    QTextDocument *document_ = nullptr;
    QString pressedLink_;
    int lastHeight_ = -1;
};
