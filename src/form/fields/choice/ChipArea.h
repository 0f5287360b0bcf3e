#pragma once

#include "platform/ui/AttributedString.h"
#include "ui/DeleteButtonProtocol.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <optional>

class ChipCollectionViewCell;
class HeightAnimation;

namespace platform {
class FlowLayout;
}

// The chosen values of a field as removable chips wrapping over as many lines as they
// need. Chips are measured against the area's width, so a new width measures them anew and
// the area goes to the height its lines need (none without chips) over half a second; a
// remove button tells the owner its chip's place. A chip's label is plain text, measured
// in the system font of 18, or rich text, measured in its own fonts and drawn on the
// accent colour its white runs are made for.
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
        // The area's height without chips.
        int emptyHeight = 0;
    };
    // What a chip says: plain text, or rich text (text then holds its characters).
    struct Label {
        QString text;
        std::optional<platform::AttributedString> rich;
        friend bool operator==(const Label &a, const Label &b) { return a.text == b.text && a.rich == b.rich; }
    };

    explicit ChipArea(Sizing sizing, QWidget *parent = nullptr);
    ~ChipArea() override;

    // A chip's size for its label in an area of the given width: as wide as the label and
    // its padding while that fits, else the area's width and as high as the wrapped label.
    static QSize chipSize(const Sizing &sizing, const QString &label, int areaWidth);
    // The same for rich text, measured at its own width in its own fonts.
    static QSize chipSize(const Sizing &sizing, const platform::AttributedString &label, int areaWidth);
    static QSize chipSize(const Sizing &sizing, const Label &label, int areaWidth);

    // Shows a chip per label (made anew only when the labels changed).
    void showLabels(const QStringList &labels);
    void showLabels(const QList<Label> &labels);
    const QList<ChipCollectionViewCell *> &chips() const { return chips_; }
    // Measures the chips for the current width and goes to the height their lines need.
    void fit();
    // The height the chips' lines need, which the area shows once its animation ended.
    int contentHeight() const { return height_; }
    HeightAnimation *heightAnimation() const { return animation_; }

    void deletePressed(QWidget *cell) override;

signals:
    // The area's height changed: with its width, or a frame of its animation.
    void heightChanged();
    // The remove button of the chip at index was pressed.
    void chipRemoved(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Sizing sizing_;
    platform::FlowLayout *flow_;
    QList<ChipCollectionViewCell *> chips_;
    QList<Label> shownLabels_;
    HeightAnimation *animation_ = nullptr;
    int height_ = 0;
    // While fit() runs its caller lays the row out; frames after it tell the row.
    bool fitting_ = false;
};
