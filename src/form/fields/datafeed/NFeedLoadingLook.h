#pragma once

class QPushButton;
class QWidget;

namespace platform {
class ActivityIndicator;
}

// How a data-feed field's row looks while its options load: a spinner in the middle of
// the accessory, which is disabled, and the whole row dimmed and deaf to taps.
class NFeedLoadingLook {
public:
    NFeedLoadingLook(QWidget *row, QPushButton *accessory);

    void show(bool loading);
    platform::ActivityIndicator *indicator() const { return spinner_; }

private:
    QWidget *row_;
    QPushButton *accessory_;
    platform::ActivityIndicator *spinner_;
};
