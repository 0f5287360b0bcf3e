#pragma once

#include "ui/DeleteButtonProtocol.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

class ChipCollectionViewCell;
class FieldChrome;
class MultiSelect;

namespace platform {
class FlowLayout;
}

// The row of a multiple-choice field while it is on screen: the field's chrome with the
// chosen options as removable chips wrapping under the title. It draws its record and hands
// every tap to it; the record outlives it when the row scrolls away.
class MultiSelectWidget : public QWidget, public DeleteButtonProtocol {
    Q_OBJECT
public:
    // The room a chip keeps beside its label (margins and the remove button).
    static constexpr int chipPadding = 60;
    static constexpr int chipHeight = 34;
    // A label too wide for one line is wrapped at the area's width less this.
    static constexpr int wrappedLabelInset = 58;
    static constexpr int wrappedChipHeight = 40;
    static constexpr int chipTextMargin = 20;

    explicit MultiSelectWidget(MultiSelect *record, QWidget *parent = nullptr);
    ~MultiSelectWidget() override;

    // A chip's size for its label in an area of the given width: as wide as the label and
    // its padding while that fits, else the area's width and as high as the wrapped label.
    static QSize chipSize(const QString &label, int areaWidth);

    FieldChrome *chrome() const { return chrome_; }
    QWidget *collectionView() const { return collectionView_; }
    const QList<ChipCollectionViewCell *> &chips() const { return chips_; }

    void deletePressed(QWidget *cell) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRecord();
    void reloadChips(const QStringList &labels);
    void updateCollectionHeight();

    QPointer<MultiSelect> record_;
    FieldChrome *chrome_;
    QWidget *collectionView_;
    platform::FlowLayout *flow_;
    QList<ChipCollectionViewCell *> chips_;
    QStringList shownLabels_;
    int collectionHeight_ = 0;
};
