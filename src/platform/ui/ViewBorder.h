#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace platform {

// The border of a view, drawn like a phone's layer border: a line of borderWidth along
// the inside of the view's edges (rounded by cornerRadius), above the view's content and
// children. Colour and width are separate settings: setting a colour leaves the width as
// it was (0 until set, so a colour alone shows nothing), and clearing the colour removes
// the line but keeps the width.
//
// The values live on the view itself; the drawing is a small overlay child that follows
// the view's size and lets every touch through.
class ViewBorder : public QWidget {
    Q_OBJECT
public:
    static void setBorderColor(QWidget *view, const std::optional<QColor> &color);
    static std::optional<QColor> borderColor(const QWidget *view);
    static void setBorderWidth(QWidget *view, qreal width);
    static qreal borderWidth(const QWidget *view);
    static void setCornerRadius(QWidget *view, qreal radius);
    static qreal cornerRadius(const QWidget *view);

    // The name of the view's property that holds the colour (its changes arrive at the
    // view as dynamic-property events).
    static QByteArray colorPropertyName();

    // The overlay of a view, or null when none was needed yet.
    static ViewBorder *of(const QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    explicit ViewBorder(QWidget *view);
    static ViewBorder *ensure(QWidget *view);
    void follow();
};

} // namespace platform
