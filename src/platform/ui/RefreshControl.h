#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace platform {

class ActivityIndicator;

// Pull to refresh for a scrolling list or page. The user pulls by scrolling up (wheel or
// touchpad) past the top, or by pressing F5 inside the area; the control then shows
// itself refreshing and emits valueChanged(). The owner reloads and calls
// endRefreshing(). beginRefreshing() shows the spinner without emitting.
class RefreshControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int pullThreshold = 240; // wheel units (two notches) past the top

    explicit RefreshControl(QAbstractScrollArea *area);

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    // What the user's pull does.
    void pull();

signals:
    void valueChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void place();

    QPointer<QAbstractScrollArea> area_;
    ActivityIndicator *spinner_ = nullptr;
    int pulled_ = 0;
    bool refreshing_ = false;
};

} // namespace platform
