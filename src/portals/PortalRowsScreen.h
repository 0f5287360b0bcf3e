#pragma once

#include "portals/PortalListScreen.h"
#include "site/PortalDataHolder.h"
#include "site/UserInfo.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class PortalTableCell;

// A help-centre list of portal rows (the home tab, a category): portals, links, categories
// and highlight cards, one card each. A tap opens what the row names: on a phone over the
// list, on a tablet in the detail pane beside it (a category stays in the list's column).
class PortalRowsScreen : public PortalListScreen {
    Q_OBJECT
public:
    platform::TableView *tableViewList = nullptr;
    QList<PortalDataHolder> portalArrayDataHolder;
    std::shared_ptr<UserInfo> entityInfo;

    // The portal and request type of a create link ".../portal/<id>/create/<type>".
    static QPair<QString, QString> createLinkIds(const QString &link);

    void openRow(int row);
    void openRowOnPhone(int row);
    void clearRowHighlight(int row);
    // The request types of the portal of a row, on their own navigation stack.
    platform::ViewController *requestTypesController(int row);

    // Table.
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    explicit PortalRowsScreen(QObject *parent);

    QString siteAddress() const;
    bool hasRows() const override { return !portalArrayDataHolder.isEmpty(); }
    // Fills a cell with a row.
    virtual void showRow(PortalTableCell *cell, const PortalDataHolder &row);
    // The page a link row opens, or none when it opens elsewhere.
    virtual platform::ViewController *webItemFor(const PortalDataHolder &row, bool onPhone) = 0;
    // The title of the category screen a category row opens.
    virtual QString categoryTitle(const PortalDataHolder &row, bool onPhone) const;

private:
    void markRow(int row);
    platform::ViewController *createForm(const QString &link) const;
    platform::ViewController *category(const PortalDataHolder &row, bool onPhone) const;
};
