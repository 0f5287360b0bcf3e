#pragma once

#include "ui/DeleteButtonProtocol.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class ChipCollectionViewCell;

namespace platform {
class FlowLayout;
}

// The chosen values of a field as removable chips wrapping over as many lines as they
// need. Chips are measured against the area's width, so a new width measures them anew and
// the area takes the height its lines need (none without chips); a remove button tells the
// owner its chip's place.
class ChipArea : public QWidget, public DeleteButtonProtocol {
    Q_OBJECT
public:
    // How a kind of field measures its chips.
    struct Sizing {
        // The room a chip keeps beside its label (margins and the remove button).
        int padding = 60;
        int height = 34;
        // A label too wide for one line is wrapped at the area's width less this.
        int wrappedInset = 60;
        // The least height of a chip with a wrapped label.
        int wrappedHeight = 34;
        // What a chip adds to the height of a label of several lines.
        int textMargin = 20;
    };
    explicit ChipArea(Sizing sizing, QWidget *parent = nullptr);
    ~ChipArea() override;

    // A chip's size for its label in an area of the given width: as wide as the label and
    // its padding while that fits, else the area's width and as high as the wrapped label.
    static QSize chipSize(const Sizing &sizing, const QString &label, int areaWidth);

    // Shows a chip per label (made anew only when the labels changed).
    void showLabels(const QStringList &labels);
    const QList<ChipCollectionViewCell *> &chips() const { return chips_; }
    // Measures the chips for the current width and takes the height their lines need.
    void fit();

    void deletePressed(QWidget *cell) override;

signals:
    // The area's height changed with its width.
    void heightChanged();
    // The remove button of the chip at index was pressed.
    void chipRemoved(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Sizing sizing_;
    platform::FlowLayout *flow_;
    QList<ChipCollectionViewCell *> chips_;
    QStringList shownLabels_;
    int height_ = 0;
};
