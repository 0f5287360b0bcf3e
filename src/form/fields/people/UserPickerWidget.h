#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/people/UserPicker.h"
#include "ui/DeleteButtonProtocol.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class ChipCollectionViewWithImage;

namespace platform {
class FlowLayout;
}

// The row of a users or asset-objects field while it is on screen: the field's chrome with
// the chosen records as removable chips, avatar and name, wrapping under the title. It
// draws its record and hands every tap to it; the record outlives it when the row scrolls
// away.
class UserPickerWidget : public FieldWidgetOf<UserPicker>, public DeleteButtonProtocol {
    Q_OBJECT
public:
    // The room a chip keeps beside its text (avatar, margins and the remove button).
    static constexpr int chipPadding = 83;
    static constexpr int chipHeight = 34;
    static constexpr int avatarSide = 30;

    explicit UserPickerWidget(UserPicker *record, QWidget *parent = nullptr);
    ~UserPickerWidget() override;

    // A chip's size for a record in an area of the given width: its text measured in the
    // 18-point system font plus the padding (the padding alone without an id), never wider
    // than the area; always one line high.
    static QSize chipSize(const UserPickerDataHolder &record, int areaWidth);

    QWidget *collectionView() const { return collectionView_; }
    const QList<ChipCollectionViewWithImage *> &chips() const { return chips_; }

    void deletePressed(QWidget *cell) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // No "pleaseSelect" placeholder: the title stays what the field calls itself.
    QString shownTitle() const override { return record()->titleLabel.value_or(QString()); }
    void showValue() override;
    void fitValue() override { updateCollectionHeight(); }
    void accessoryPressed() override { record()->contentViewPressed(); }
    void contentPressed() override { record()->contentViewPressed(); }

private:
    void reloadChips(const UserPicker::Records &records);
    void updateCollectionHeight();

    QWidget *collectionView_;
    platform::FlowLayout *flow_;
    QList<ChipCollectionViewWithImage *> chips_;
    UserPicker::Records shown_;
    int collectionHeight_ = 0;
};
