#pragma once

#include <QLabel>

namespace platform {

// A text that acts when tapped ("Forgot your password?", "Sign up"): drawn as a link,
// reachable with Tab and pressed with Return or Space, and reported to screen readers as a
// link with a press action. A key press or the press action arrives as a tap (a left
// click at its centre), so code that watches the label's mouse events serves all three.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    // Taps it.
    void activate();
    // An inactive link is plain text: no focus, no press action, no hand cursor.
    void setActive(bool active);
    bool isActive() const { return active_; }

signals:
    // A tap that nobody watching the label took for itself.
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool active_ = true;
};

} // namespace platform
