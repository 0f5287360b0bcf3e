#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>

namespace platform {

// A round button floating over the bottom trailing corner of a view (56 x 56), with an
// image in white on its colour; it keeps its corner when the view's size changes.
class FloatingActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 56;

    explicit FloatingActionButton(const QIcon &image = {}, QWidget *parent = nullptr);

    void setColor(const QColor &c) { color_ = c, update(); }
    QColor color() const { return color_; }

    // Places the button in `in`, bottomInset above its bottom edge and trailingInset in
    // from its trailing edge, plus the safe-area inset below.
    void display(QWidget *in, int bottomInset = 16, int trailingInset = 16, int safeAreaInset = 0);

    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void place();

    QColor color_;
    QPointer<QWidget> host_;
    int bottom_ = 16, trailing_ = 16, safeArea_ = 0;
};

} // namespace platform
