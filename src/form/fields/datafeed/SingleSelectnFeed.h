#pragma once

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "site/NFeedSelectDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {
class ViewController;
}

// A data-feed field that takes one option, shown by the add-on as a SELECT or a RADIO
// widget, on a server site from the site's option query, on a cloud site from the add-on's
// cloud service with the item's token. Its value is the chosen option's record (null for
// none), reported after every finished load, pick and clearing.
//
// After a load the choice is, in this order: the choice kept from before the form was
// rebuilt or made while the first load was on its way, the last option the reply marks selected, the first "selectedOptions" entry
// when its id is one of the field's default ids (which start the first query only). A
// RADIO option shows its label rendered (restyled "Palatino-Roman" 16, "#42526E"), a SELECT
// option its text as it stands; a default chosen shows as the option would. A failed load
// empties the options only: the choice stays shown and reported, so a lost connection
// never erases a pick.
class SingleSelectnFeed : public NFeedFieldRecord {
    Q_OBJECT
public:
    explicit SingleSelectnFeed(const FieldViewMakers::Request &request);

    QList<NFeedSelectDataHolder> arrayValues;
    std::optional<NFeedSelectDataHolder> singleSelectDataHolder;
    // The choice the form kept from before it was rebuilt; kept until the first load ends.
    std::optional<NFeedSelectDataHolder> userAssignedData;
    // The default option ids of "defaultObject" ({"keys": [...]} as JSON text).
    std::optional<QStringList> defaultObject;
    QString widgetType;
    // What the last reply said of the site's pages, for a kind whose list is a table.
    bool hasNext = false;
    QStringList columnNames;

    virtual bool isCloud() const;
    virtual bool rendersLabels() const { return isCloud() || widgetType == QStringLiteral("RADIO"); }
    // Whether the shown value keeps its label's links for the user to follow.
    virtual bool showsLinks() const { return false; }
    // A link of the shown value followed; nothing for a field whose value shows none.
    virtual void openLink(const QUrl &url) { (void)url; }
    bool hasChoice() const { return singleSelectDataHolder.has_value(); }
    // What the value line shows, and whether in the restyled face.
    QString shownValue() const;
    bool shownRestyled() const;

    // The accessory: a chosen option is cleared, an empty field opens its list.
    void buttonRemovePressed();
    // A tap on the field asks the engine to open the list.
    void contentViewPressed();
    // The pop-up's choice, none included.
    void optionPicked(const std::optional<NFeedSelectDataHolder> &option);

    void resetView() override;
    void resetNFeedValues() override;
    void forgetKeptNFeedValue() override;
    void requiredField(bool required) override;
    QWidget *makeWidget() override;

    // What the choice list is handed: the field's identifiers and its configuration with
    // the form's data-feed values.
    platform::Json popUpParameters() const;

    // The ids of a "defaultObject" text: its "keys" when they are texts; none for an object
    // without them; nothing changes (std::nullopt) for text that is no JSON object.
    static std::optional<QStringList> readDefaultObject(const platform::Json &field);

protected:
    Request requestOptions(const std::optional<platform::Json> &values) override;
    // The kind's list, for popUpParameters(); it answers through optionPicked.
    virtual platform::ViewController *makeOptionsList();
    void applyOptions(const NFeedOptionPage &page) override;
    void applyFailure() override;
    void presentOptions() override;
    virtual NFeedOptionQuery::Caller queryCaller() const { return NFeedOptionQuery::Caller::Field; }
    // Whether the options are chosen in a table of their columns: every value is kept, and
    // the value shows as its id.
    virtual bool keepsColumns() const { return false; }

private:
    // A reply option as this field keeps it: SELECT keeps its text as the plain label.
    NFeedSelectDataHolder optionRecord(NFeedSelectDataHolder option) const;
    void show(const std::optional<NFeedSelectDataHolder> &option);
    void report();

    // Whether a load has ended: a choice made before that stands through the first one.
    bool loadedOnce_ = false;
};
