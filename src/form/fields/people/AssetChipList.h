#pragma once

#include "site/UserPickerDataHolder.h"
#include "ui/DeleteButtonProtocol.h"

#include <QFont>
#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>

class ChipCollectionViewWithImage;
class HeightAnimation;

namespace platform {
class FlowLayout;
}

// The chosen people or asset objects of a field as removable chips, avatar and name,
// wrapping in rows at the list's width. A chip is its text, measured in the host's font,
// plus the room of its avatar and remove button, never wider than the list, one line high.
// A remove tap takes the chip's record out and tells the host the row and what is left; a
// second tap on a chip already going does nothing. On screen, the list grows and shrinks to
// its chips' height over half a second.
class AssetChipList : public QWidget, public DeleteButtonProtocol {
    Q_OBJECT
public:
    using Records = QList<UserPickerDataHolder>;
    using Removed = std::function<void(int row, const Records &rest)>;

    // The room a chip keeps beside its text (avatar, margins and the remove button).
    static constexpr int chipPadding = 83;
    static constexpr int chipHeight = 34;

    AssetChipList(const QFont &measuringFont, Removed removed, QWidget *parent = nullptr);
    ~AssetChipList() override;

    // The text a chip shows: the name, else the id.
    static QString chipTitle(const UserPickerDataHolder &record);
    // A chip's size for record in font within a list of the given width (the padding alone
    // for a record without an id).
    static QSize chipSize(const UserPickerDataHolder &record, const QFont &font, int areaWidth);

    // Shows records; chips are made anew only when what they show changed.
    void setRecords(const Records &records);
    const Records &records() const { return shown_; }
    const QList<ChipCollectionViewWithImage *> &chips() const { return chips_; }
    // The height the chips take at the list's width (the one the list is going to).
    int contentHeight() const { return height_; }
    HeightAnimation *heightAnimation() const { return animation_; }

    void deletePressed(QWidget *cell) override;

signals:
    // The list shows another height (a frame of its growing or shrinking).
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadChips();
    void updateHeight();

    QFont font_;
    Removed removed_;
    platform::FlowLayout *flow_;
    HeightAnimation *animation_;
    QList<ChipCollectionViewWithImage *> chips_;
    Records shown_;
    int height_ = 0;
};
