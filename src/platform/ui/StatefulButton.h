#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>

#include <optional>

namespace platform {

// A button with a title and a background image per state (normal and highlighted, that
// is pressed), in the manner of a phone's control states. Background images are
// stretched with fixed caps (10 on every side unless told otherwise), so a small rounded
// picture makes a button of any size. A highlighted value that was never set falls back
// to the normal one.
class StatefulButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { Normal, Highlighted };

    explicit StatefulButton(QWidget *parent = nullptr);

    void setTitle(const QString &title, State state = State::Normal);
    QString title(State state = State::Normal) const;
    void setTitleColor(const QColor &color, State state = State::Normal);
    QColor titleColor(State state = State::Normal) const;
    void setTitleFont(const QFont &font, State state = State::Normal);
    void setBackgroundImage(const QPixmap &image, State state = State::Normal,
                            const QMargins &caps = QMargins(10, 10, 10, 10));
    QPixmap backgroundImage(State state = State::Normal) const;

    State currentState() const { return isDown() ? State::Highlighted : State::Normal; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    struct Look {
        std::optional<QString> title;
        std::optional<QColor> color;
        std::optional<QFont> font;
        QPixmap background;
        QMargins caps;
    };
    const Look &look(State s) const { return s == State::Normal ? normal_ : highlighted_; }
    Look &look(State s) { return s == State::Normal ? normal_ : highlighted_; }
    QFont fontFor(State s) const;

    Look normal_;
    Look highlighted_;
};

} // namespace platform
