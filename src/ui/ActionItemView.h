#pragma once

#include "platform/ui/AttributedString.h"
#include "ui/SwipeableCellAction.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// One action button behind a swipeable cell: a rounded card in the action's colour with
// the icon above the title (either may be missing), centred.
class ActionItemView : public QWidget {
    Q_OBJECT
public:
    // The marker every action button carries, so the actions view tells its buttons from
    // anything else it holds.
    static constexpr int tag = 1000;
    static int tagOf(const QWidget *w);

    explicit ActionItemView(QWidget *parent = nullptr);
    static ActionItemView *make(const SwipeableCellAction &action, int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    qreal viewiWidth() const { return viewiWidth_; }
    qreal viewHeight() const { return viewHeight_; }
    qreal verticalSpace() const { return verticalSpace_; }
    const std::optional<platform::AttributedString> &title() const { return title_; }
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor &c);
    // Created only when the action has an image or a title.
    QLabel *imageView() const { return imageView_; }
    QLabel *titleLabel() const { return titleLabel_; }

    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void didTapActionItemView();

    std::optional<platform::AttributedString> title_;
    QPixmap image_;
    qreal viewiWidth_ = 0;
    qreal viewHeight_ = 0;
    qreal verticalSpace_ = 0;
    int index_ = 0;
    std::function<void()> action_;
    QColor background_;
    QPointer<QLabel> imageView_;
    QPointer<QLabel> titleLabel_;
    bool pressed_ = false;
};
