#pragma once

#include "form/fields/datafeed/ReadOnlyNFeedField.h"
#include "site/NFeedSelectDataHolder.h"

#include <optional>

// The read-only data-feed field of one value. On a server site the add-on's
// "readonlyDisplay" is the text and the first listed option the value; on a cloud site the
// first option's "label" is the text, and the option is the value only when it is no
// "nothing found" placeholder. HTML opens as a page behind "view"; plain text shows in the
// field. A cloud reply without options ends like a server one: grey "view", taps taken.
class ReadOnlySingleSelectField : public ReadOnlyNFeedField {
    Q_OBJECT
public:
    explicit ReadOnlySingleSelectField(const FieldViewMakers::Request &request);

    std::optional<NFeedSelectDataHolder> checkedItem;

protected:
    void applyOptions(const NFeedOptionPage &page) override;
    bool readsCloud() const override { return true; }
    bool hasValue() const override { return checkedItem.has_value() || !htmlString.isEmpty(); }
    void clearValue() override { checkedItem.reset(); }
    void report() override;
};
