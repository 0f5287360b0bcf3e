#pragma once

#include "form/fields/choice/ChipArea.h"
#include "form/fields/choice/ChipFieldWidgetOf.h"
#include "form/fields/choice/MultiSelect.h"

#include <QSize>
#include <QWidget>

// The row of a multiple-choice field while it is on screen: the field's chrome with the
// chosen options as removable chips wrapping under the title. It draws its record and hands
// every tap to it; the record outlives it when the row scrolls away.
class MultiSelectWidget : public ChipFieldWidgetOf<MultiSelect> {
    Q_OBJECT
public:
    // The room a chip keeps beside its label (margins and the remove button).
    static constexpr int chipPadding = 60;
    static constexpr int chipHeight = 34;
    // A label too wide for one line is wrapped at the area's width less this.
    static constexpr int wrappedLabelInset = 58;
    static constexpr int wrappedChipHeight = 40;
    static constexpr int chipTextMargin = 20;
    static constexpr ChipArea::Sizing sizing{chipPadding, chipHeight, wrappedLabelInset, wrappedChipHeight,
                                             chipTextMargin};

    explicit MultiSelectWidget(MultiSelect *record, QWidget *parent = nullptr);

    // A chip's size for its label in an area of the given width: as wide as the label and
    // its padding while that fits, else the area's width and as high as the wrapped label.
    static QSize chipSize(const QString &label, int areaWidth) { return ChipArea::chipSize(sizing, label, areaWidth); }

protected:
    QString shownTitle() const override { return record()->shownTitle(); }
    void showValue() override;
    // The accessory opens the options as a tap on the field does, so a host that loads
    // them first sees both.
    void accessoryPressed() override { record()->contentViewPressed(); }
    void contentPressed() override { record()->contentViewPressed(); }
};
