#pragma once

#include "form/fields/datafeed/ReadOnlyNFeedField.h"
#include "site/NFeedSelectDataHolder.h"

#include <QList>

// The read-only data-feed field of a list value: the add-on answers with the options that
// are the field's value ("selectedOptions") and a text to show ("readonlyDisplay"), which
// is always a page behind "view". Both count only when the reply lists options. The list
// is reported after every load, an empty one included.
class ReadOnlyField : public ReadOnlyNFeedField {
    Q_OBJECT
public:
    explicit ReadOnlyField(const FieldViewMakers::Request &request);

    // The last reply's value, each record with its id only.
    QList<NFeedSelectDataHolder> checkedValues;

protected:
    void applyOptions(const NFeedOptionPage &page) override;
    bool readsCloud() const override { return false; }
    bool hasValue() const override { return !checkedValues.isEmpty() || !htmlString.isEmpty(); }
    void clearValue() override { checkedValues.clear(); }
    void report() override;
};
