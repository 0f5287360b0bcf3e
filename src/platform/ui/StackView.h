#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace platform {

// Views arranged in order along one axis. Hidden arranged views take no room (neither
// their size nor a spacing); showing them again puts them back in their place.
// Alignment across the axis: Fill stretches every view to the stack's breadth.
class StackView : public QWidget {
    Q_OBJECT
public:
    enum class Axis { Vertical, Horizontal };
    enum class Alignment { Fill, Leading, Center, Trailing };

    explicit StackView(Axis axis = Axis::Vertical, QWidget *parent = nullptr);

    void setAxis(Axis axis);
    Axis axis() const { return axis_; }
    void setSpacing(int spacing);
    int spacing() const;
    void setAlignment(Alignment a);
    Alignment alignment() const { return alignment_; }
    void setLayoutMargins(const QMargins &m);

    void addArrangedSubview(QWidget *view);
    // index is clamped to 0..count: past the end appends, below 0 prepends. A view that is
    // already arranged moves to the new place.
    void insertArrangedSubview(QWidget *view, int index);
    // Takes the view out of the arrangement and hides it; it stays a child of the stack
    // (delete it, or add it elsewhere, to get rid of it).
    void removeArrangedSubview(QWidget *view);
    // Takes every arranged view out and deletes it.
    void removeAllArrangedSubviews();
    QList<QWidget *> arrangedSubviews() const;

private:
    void rebuild();
    Qt::Alignment crossAlignment() const;

    Axis axis_;
    Alignment alignment_ = Alignment::Fill;
    QBoxLayout *box_ = nullptr;
    QList<QPointer<QWidget>> views_;
};

} // namespace platform
