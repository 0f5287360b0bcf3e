#pragma once

#include "platform/core/Json.h"
#include "portals/PortalRowsScreen.h"

#include <QPointer>
#include <QString>

namespace platform {
class NavigationController;
} // namespace platform

// The screen of one help-centre category, opened from a category row of the home tab or
// of another category. It is given the category's link and asks the site for two things
// together: the portal models (the site's portals, for their logos) and the theming
// add-on's description of the category (its layout, the tree of structures, its banners).
// Its rows are portals, links, sub-categories and highlight cards; a tap opens a portal's
// request types, a create form, a sub-category or a page of the site in the in-app browser.
// Closing such a page with its back button also leaves the category.
//
// Loads may overlap (a pull while the first is still out); an answer older than the one on
// screen is not shown.
class CategoryPortalsView : public PortalRowsScreen {
    Q_OBJECT
    Q_PROPERTY(QString categoryLink MEMBER categoryLink)
public:
    explicit CategoryPortalsView(QObject *parent = nullptr);
    ~CategoryPortalsView() override;

    // The browser of the web item opened last.
    QPointer<platform::NavigationController> navigationControllerview;
    // Set by the opener before the view loads: "/plugins/servlet/desk/category/<key>".
    QString categoryLink;

    static platform::Json modelsBody();
    // The category key of a link: the text after its last category marker; empty without one.
    static QString categoryKey(const QString &link);

    void loadCategory(bool showIndicator);
    void pulledRefreshControl() override;
    void readAnnouncements(const platform::Json &banners);

    // Opens urlString in a new browser with script run in its pages; with presentNow the
    // screen presents it at once, otherwise the caller shows navigationControllerview. A
    // page off the site opens in the desktop's browser instead (and nothing is returned).
    platform::NavigationController *openWebItem(const QString &urlString, const QString &script, bool presentNow);
    // Closes the web item and leaves the category with it.
    void goBack();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void reload() override;
    void showRow(PortalTableCell *cell, const PortalDataHolder &row) override;
    // On a tablet the detail pane shows the page as it is, without the row's script.
    platform::ViewController *webItemFor(const PortalDataHolder &row, bool onPhone) override;
    // In capitals beside the list on a tablet.
    QString categoryTitle(const PortalDataHolder &row, bool onPhone) const override;

private:
    void handleCategoryResults(const Common::ResolvedPairs &results);
    void showNoPortalsPage();
    void leaveCategory();
};
