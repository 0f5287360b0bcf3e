#pragma once

#include <QLabel>

namespace platform {

// A label of plain text that never draws a character cut off: text its contents rectangle
// cannot hold (on its one line, or on the lines its height holds when it wraps) ends in "…"
// after the last whole character that fits, never inside an emoji, a flag or a letter with
// its accents. text() stays the whole text: a screen reader reads it, Copy copies it and a
// tooltip shows it while the label shows less. Rich text (only when set as its format: the
// site's text is often shown here) and pictures draw as QLabel draws them.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);
    explicit ElidingLabel(const QString &text, QWidget *parent = nullptr);

    // The text as it is drawn at the label's size now.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool isPlain() const;
    QRect textRect() const;
    int drawFlags() const;
};

} // namespace platform
