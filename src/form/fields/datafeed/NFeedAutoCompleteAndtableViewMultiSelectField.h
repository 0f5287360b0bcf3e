#pragma once

#include "form/fields/datafeed/MultiSelectnFeed.h"

// A data-feed field that takes several options chosen from a list that asks the add-on as
// the user types (AUTOCOMPLETE, and every widget but TABLE), or, for TABLE, from a table of
// the options' columns paged by the site (the field asks for the first 20 and hands them
// on; its chips show the first column plain). It loads and chooses as the multi-select
// field does, the marks, defaults and kept choice included; an autocomplete label shows
// rendered, and its chips' area keeps 30 pixels while empty. Its list is handed the
// field's JSON with its data-feed block and whether the user has yet to choose.
class NFeedAutoCompleteAndtableViewMultiSelectField : public MultiSelectnFeed {
    Q_OBJECT
public:
    static constexpr int emptyChipsHeight = 30;

    explicit NFeedAutoCompleteAndtableViewMultiSelectField(const FieldViewMakers::Request &request);

    platform::Json fieldData;
    // Until the user's choice came in: kept values, or a list that returned.
    bool firstTimeViewLunched = true;

    QWidget *makeWidget() override;

    // The field's JSON as its list is handed it.
    platform::Json popUpJson() const;

protected:
    platform::ViewController *makeOptionsList() override;
    bool rendersLabels() const override { return !showsTable(); }
    bool showsTable() const override { return widgetType == QStringLiteral("TABLE"); }
    NFeedOptionQuery::Caller queryCaller() const override { return NFeedOptionQuery::Caller::MultiChoiceField; }
};
