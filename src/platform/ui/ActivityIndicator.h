#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace platform {

// The spinner of the application: 60 x 60 in the named colour "HeaderTextColor", kept
// centred over its parent whenever the parent's size changes, hidden while stopped.
// Turn centring off to place it yourself (as a list footer, for instance).
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultSize = 60;

    explicit ActivityIndicator(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    void setColor(const QColor &c) { color_ = c, update(); }
    QColor color() const { return color_; }
    void setHidesWhenStopped(bool on);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setCentred(bool on);
    bool isCentred() const { return centred_; }
    void setIndicatorSize(int size);

    QSize sizeHint() const override { return QSize(size_, size_); }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void watchParent();
    void centre();

    QColor color_;
    QTimer *timer_ = nullptr;
    QWidget *watched_ = nullptr;
    int step_ = 0;
    int size_ = defaultSize;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    bool centred_ = true;
};

} // namespace platform
