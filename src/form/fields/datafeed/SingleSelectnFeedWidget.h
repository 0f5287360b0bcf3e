#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/datafeed/NFeedLoadingLook.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"

#include <memory>

class QLabel;

namespace platform {
class ActivityIndicator;
}

// The row of a data-feed single-choice field while it is on screen: the field's chrome
// around the chosen option's text. While the field loads, a spinner sits on the
// accessory, the row is dimmed and takes no taps. A value shown with its links lets them
// be followed; a press beside them is a tap on the field.
class SingleSelectnFeedWidget : public FieldWidgetOf<SingleSelectnFeed> {
    Q_OBJECT
public:
    explicit SingleSelectnFeedWidget(SingleSelectnFeed *record, QWidget *parent = nullptr);
    ~SingleSelectnFeedWidget() override;

    QLabel *textViewValue() const { return value_; }
    platform::ActivityIndicator *loadingIndicator() const { return loadingLook_->indicator(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showValue() override;
    void accessoryPressed() override { record()->buttonRemovePressed(); }
    void contentPressed() override { record()->contentViewPressed(); }

private:
    QLabel *value_;
    QString hoveredLink_;
    std::unique_ptr<NFeedLoadingLook> loadingLook_;
};
