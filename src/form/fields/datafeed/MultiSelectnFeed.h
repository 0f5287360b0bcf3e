#pragma once

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "site/NFeedSelectDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class ViewController;
}

// A data-feed field that takes several options, shown by the add-on as CHECKBOX or as a
// multiple SELECT widget, from the site's option query (it has no cloud path). Its value is
// the list of chosen options (one chip each), reported after every finished load, every
// choice confirmed in its list and every chip removed.
//
// The choice after a load: the choice kept from before the form was rebuilt, when there is
// one (an empty kept list counts); else the options the reply marks, once per id, followed
// by the default ids ("defaultObject", sent with the first query only) that the reply's
// "selectedOptions" lists. A CHECKBOX label shows rendered (chips in the system font of 16,
// white); other labels as they stand. A failed load empties the options only: the chips
// stay shown and reported, so a lost connection never erases a choice.
class MultiSelectnFeed : public NFeedFieldRecord {
    Q_OBJECT
public:
    explicit MultiSelectnFeed(const FieldViewMakers::Request &request);

    QList<NFeedSelectDataHolder> arrayValues;
    QList<NFeedSelectDataHolder> checkedValues;
    // The choice the form kept from before it was rebuilt; kept until the first load ends.
    std::optional<QList<NFeedSelectDataHolder>> userAssignedData;
    // The options the user took off (a chip removed, a tick cleared): a later load for new
    // parents does not mark them again.
    QStringList takenOff;
    std::optional<QStringList> defaultObject;
    QString widgetType;
    std::optional<QString> portalId;
    // What the last reply said of the site's pages, for a kind whose list is a table.
    bool hasNext = false;
    QStringList columnNames;

    bool hasChoice() const { return !checkedValues.isEmpty(); }
    // What each chip says: its rendered label's text, else its label, else its id.
    QStringList chipTexts() const;

    void contentViewPressed();
    // The list's confirmed choice.
    void popUpReturned(const QList<NFeedSelectDataHolder> &values);
    void removeChip(int index);

    void resetView() override;
    void resetNFeedValues() override;
    void forgetKeptNFeedValue() override;
    void requiredField(bool required) override;
    QWidget *makeWidget() override;

protected:
    Request requestOptions(const std::optional<platform::Json> &values) override;
    void applyOptions(const NFeedOptionPage &page) override;
    void applyFailure() override;
    void presentOptions() override;
    // The kind's list, for the form's data-feed values in nFeedData; it answers through popUpReturned.
    virtual platform::ViewController *makeOptionsList();
    // Whether option labels show rendered (chips in the system font of 16, white).
    virtual bool rendersLabels() const { return widgetType == QStringLiteral("CHECKBOX"); }
    // Whether the options are chosen in a table of their columns (every value kept).
    virtual bool showsTable() const { return false; }
    virtual NFeedOptionQuery::Caller queryCaller() const { return NFeedOptionQuery::Caller::Field; }
    // Redraws and reports the chips.
    void changed(bool notify = true);
    // Renders the chips' labels that are not yet, for a kind whose labels show rendered (a
    // constructor calls it once the kind is known).
    void renderChips();

private:
    bool holds(const NFeedSelectDataHolder &option) const;
    // A chip for an option of the reply.
    NFeedSelectDataHolder chip(const NFeedSelectDataHolder &option) const;

};
