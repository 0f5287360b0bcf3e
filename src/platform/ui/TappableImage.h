#pragma once

#include <QLabel>

namespace platform {

// An image that may act when tapped (a field's password eye, its help icon). While it
// acts it is a button to the keyboard (Tab, Return, Space) and to screen readers, named by
// its accessible name; otherwise it is a picture that takes no focus. Keys and the press
// action arrive as a tap, so code that watches its mouse events serves all of them.
class TappableImage : public QLabel {
    Q_OBJECT
public:
    explicit TappableImage(QWidget *parent = nullptr);

    bool isTappable() const { return tappable_; }
    void setTappable(bool tappable);

    void activate();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool tappable_ = false;
};

} // namespace platform
