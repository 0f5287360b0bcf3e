#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/datafeed/NFeedLoadingLook.h"
#include "form/fields/datafeed/ReadOnlyNFeedField.h"

#include <memory>

class QLabel;

// The row of a read-only data-feed field: the chrome around the value's text, and the
// "view" accessory (grey with nothing to show) that opens an HTML value. It takes no taps
// before the field's first load has ended, nor while one runs.
class ReadOnlyNFeedFieldWidget : public FieldWidgetOf<ReadOnlyNFeedField> {
    Q_OBJECT
public:
    explicit ReadOnlyNFeedFieldWidget(ReadOnlyNFeedField *record, QWidget *parent = nullptr);
    ~ReadOnlyNFeedFieldWidget() override;

    QLabel *textViewInput() const { return value_; }
    platform::ActivityIndicator *loadingIndicator() const { return loadingLook_->indicator(); }

protected:
    void showValue() override;
    void accessoryPressed() override { record()->containerViewPressed(); }
    void contentPressed() override { record()->containerViewPressed(); }

private:
    QLabel *value_;
    std::unique_ptr<NFeedLoadingLook> loadingLook_;
};
