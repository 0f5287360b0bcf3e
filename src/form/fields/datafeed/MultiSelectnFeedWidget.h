#pragma once

#include "form/fields/choice/ChipFieldWidgetOf.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"

// The row of a data-feed multiple-choice field while it is on screen: the field's chrome
// with the chosen options as removable chips wrapping under the title, sized by the chip
// area's own rule (60 beside a label while it fits, at least 34 high); a rendered label
// shows rich, at its own width.
class MultiSelectnFeedWidget : public ChipFieldWidgetOf<MultiSelectnFeed> {
    Q_OBJECT
public:
    explicit MultiSelectnFeedWidget(MultiSelectnFeed *record, const ChipArea::Sizing &sizing = {},
                                    QWidget *parent = nullptr);

protected:
    void showValue() override;
    void accessoryPressed() override { record()->contentViewPressed(); }
    void contentPressed() override { record()->contentViewPressed(); }
};
