#pragma once

#include <QAbstractButton>

namespace platform {

// An on/off switch: a rounded track with a knob that sits right when on. A click flips it
// and emits valueChanged; setOn() changes it without the signal, as a program's own
// change is no user's choice.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);

    QSize sizeHint() const override { return {51, 31}; }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
};

} // namespace platform
