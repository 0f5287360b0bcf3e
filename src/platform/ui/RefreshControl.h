#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

namespace platform {

class ActivityIndicator;

// Pull to refresh for a scrolling list or page. The user pulls by scrolling up (wheel or
// touchpad) past the top, or by pressing F5 inside the area; the control then shows
// itself refreshing and emits valueChanged(). The owner reloads and calls
// endRefreshing(). beginRefreshing() shows the spinner without emitting. One flick of the
// wheel pulls once, however far it goes: the wheel must rest gestureGapMs (on the
// platform clock) before it can pull again. A pull while the owner's load runs (the
// refresh's own, or any other the owner names) does nothing.
class RefreshControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int pullThreshold = 240; // wheel units (two notches) past the top
    static constexpr int gestureGapMs = 300;

    explicit RefreshControl(QAbstractScrollArea *area);

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    // What the user's pull does.
    void pull();
    // The owner's own test of a load running, asked at each pull.
    void ignorePullsWhile(std::function<bool()> loading) { loading_ = std::move(loading); }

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
    std::function<bool()> loading_;
    QDateTime lastWheel_;
    bool gestureSpent_ = false;
};

} // namespace platform
