#pragma once

#include "form/fields/datafeed/SingleSelectnFeed.h"

#include <QPointer>

namespace platform {
class NavigationController;
}

// A data-feed field that takes one option chosen from a list that asks the add-on as the
// user types (AUTOCOMPLETE), or, for every other widget, from a table of the options'
// columns paged by the site (the field asks for the first 20 and hands them on; its value
// shows as the option's id). It loads and chooses as the single-select field does on a
// server site, the kept value, the last mark and the first default included, and never
// asks the add-on's cloud service. An autocomplete value shows rendered
// ("Palatino-Roman" 16, "#42526E") with its label's links: a web link opens in the in-app
// browser with the session's cookies, a mail or telephone link goes to the desktop, any
// other does nothing.
class NFeedAutoCompleteAndtableViewSingleSelectField : public SingleSelectnFeed {
    Q_OBJECT
public:
    explicit NFeedAutoCompleteAndtableViewSingleSelectField(const FieldViewMakers::Request &request);

    // The in-app browser last opened from a link, while it is shown.
    QPointer<platform::NavigationController> navigationController;

    bool isCloud() const override { return false; }
    bool rendersLabels() const override { return !keepsColumns(); }
    bool showsLinks() const override { return !keepsColumns(); }
    void openLink(const QUrl &url) override;
    // The accessory: clears the value, or asks to open the list when there is none.
    void removeValue() { buttonRemovePressed(); }

protected:
    platform::ViewController *makeOptionsList() override;
    NFeedOptionQuery::Caller queryCaller() const override { return NFeedOptionQuery::Caller::SingleChoiceField; }
    bool keepsColumns() const override { return widgetType != QStringLiteral("AUTOCOMPLETE"); }
};
