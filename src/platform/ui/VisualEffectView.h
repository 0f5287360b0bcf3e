#pragma once

#include <QWidget>

namespace platform {

// A frosted backdrop for pop-ups: a translucent wash of the style's tone over whatever lies
// beneath. Children are laid out on top of it like on any widget.
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    enum class BlurStyle { ExtraLight, Light, Dark, Regular, Prominent };

    explicit VisualEffectView(BlurStyle style = BlurStyle::Regular, QWidget *parent = nullptr);

    BlurStyle blurStyle() const { return style_; }
    void setBlurStyle(BlurStyle style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BlurStyle style_;
};

} // namespace platform
