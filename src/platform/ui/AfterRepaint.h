#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace platform {

// Runs a call once the events already queued have been handled, the repaint of what was just
// shown among them: work the screen does not need for its next frame (a hidden tab) waits
// behind that frame instead of before it. Widgets queue their repaint at low priority, and
// the call is queued at the same priority after it. Nothing runs if the context is gone.
class AfterRepaint : public QObject {
public:
    static void run(QObject *context, std::function<void()> call);

protected:
    bool event(QEvent *event) override;

private:
    AfterRepaint(QObject *context, std::function<void()> call);

    QPointer<QObject> context_;
    std::function<void()> call_;
};

} // namespace platform
