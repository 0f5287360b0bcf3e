#pragma once

#include <QObject>

namespace platform {

// Tells a start-up measurement when the first frame is on screen: when the environment
// variable KELVARON_FIRST_FRAME_FILE names a file, the moment the first painted window
// reached the window system is appended to it as a line of nanoseconds of the monotonic
// clock (the clock a launcher reads before it starts the program). Without the variable it
// installs nothing.
//
// It needs Qt Widgets only, so a bare window built for comparison reports the same way.
class FirstFrameReport : public QObject {
    Q_OBJECT
public:
    static constexpr const char *environmentVariable = "KELVARON_FIRST_FRAME_FILE";

    // Call once the application object exists.
    static void installFromEnvironment();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrameReport(const QString &path, QObject *parent);
    void report();

    QString path_;
    bool painted_ = false;
};

} // namespace platform
