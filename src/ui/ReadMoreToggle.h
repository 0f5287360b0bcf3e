#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// The "more"/"less" toggle of a ReadMoreTextView as a control of its own: it lies over the
// toggle's words, which the view draws, so that Tab reaches it, Space or Enter presses it,
// a screen reader reads it as a button named by its words (and presses it as a tap would),
// and the focus shows as a ring in "MainColor" around the words.
class ReadMoreToggle : public QWidget {
    Q_OBJECT
public:
    explicit ReadMoreToggle(QWidget *parent);

    // Lies over where words are drawn (in the parent's coordinates, one box per line they
    // take), a little wider for its focus ring, named by them; hidden while there are none.
    // Words that wrap take a tap on either line's words and none beside them. The words may
    // lie past the parent's bottom until its holder gives it its new height: the toggle stays
    // there (with the focus) meanwhile.
    void place(const QList<QRectF> &lines, const QString &words);

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The boxes of the words' lines in the toggle's own coordinates, ring room included.
    QList<QRect> lines_;
    bool pressed_ = false;
};
