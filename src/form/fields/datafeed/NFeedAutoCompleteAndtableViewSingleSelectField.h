#pragma once

#include "form/fields/datafeed/SingleSelectnFeed.h"

#include <QPointer>

namespace platform {
class NavigationController;
}

// A data-feed field that takes one option chosen from a list that asks the add-on as the
// user types (AUTOCOMPLETE). It loads and chooses as the single-select field does on a
// server site, the kept value, the last mark and the first default included, and never
// asks the add-on's cloud service. Its value shows rendered ("Palatino-Roman" 16,
// "#42526E") with its label's links: a web link opens in the in-app browser with the
// session's cookies, a mail or telephone link goes to the desktop, any other does nothing.
class NFeedAutoCompleteAndtableViewSingleSelectField : public SingleSelectnFeed {
    Q_OBJECT
public:
    explicit NFeedAutoCompleteAndtableViewSingleSelectField(const FieldViewMakers::Request &request);

    // The in-app browser last opened from a link, while it is shown.
    QPointer<platform::NavigationController> navigationController;

    bool isCloud() const override { return false; }
    bool rendersLabels() const override { return true; }
    bool showsLinks() const override { return true; }
    void openLink(const QUrl &url) override;
    // The accessory: clears the value, or asks to open the list when there is none.
    void removeValue() { buttonRemovePressed(); }

protected:
    platform::ViewController *makeOptionsList() override;
};
