#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace platform {

class Clock;

// An in-app banner sliding in at the top of a window: title, optional subtitle and a
// background colour chosen by style. A tap runs the tap handler and hides it; otherwise
// it hides itself after a while, timed by the injected clock. A hidden banner deletes
// itself.
class Banner : public QWidget {
    Q_OBJECT
public:
    enum Style { Info = 0, Success = 1, Warning = 2, Danger = 3 };
    using ColorProvider = std::function<QColor(int style)>;
    static constexpr int defaultDurationMs = 3000;

    Banner(const QString &title, const QString &subtitle = {}, int style = Info);

    void setColorProvider(ColorProvider provider);
    static QColor defaultColor(int style);
    void onTap(QObject *context, std::function<void()> handler);
    // A button under the texts: Tab reaches it, a screen reader reads its text as its name,
    // and pressing it runs handler (tied to context) and hides the banner.
    QPushButton *addAction(const QString &text, QObject *context, std::function<void()> handler);
    QPushButton *action() const { return action_; }

    // Shows it over the top of `over` (its window, typically) for durationMs; 0 keeps it
    // until it is tapped or dismissed. clock null: the process clock, else a Qt timer.
    void show(QWidget *over, int durationMs = defaultDurationMs, Clock *clock = nullptr);
    void dismiss();

    QString title() const;
    QString subtitle() const;
    QColor backgroundColor() const;

signals:
    void tapped();
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void place();

    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QPushButton *action_ = nullptr;
    int style_;
    ColorProvider colors_;
    Clock *clock_ = nullptr;
    quint64 timer_ = 0;
    bool dismissed_ = false;
};

} // namespace platform
