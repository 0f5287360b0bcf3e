#pragma once

#include <QFrame>

namespace platform {

// The card of an alert or action sheet: the alert dialog a screen reader announces,
// named by the alert's title (its message when there is no title). It takes the focus
// while the alert is up, so Escape and the keyboard stay with the alert.
class AlertCard : public QFrame {
    Q_OBJECT
public:
    explicit AlertCard(const QString &objectName, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
