#pragma once

#include "platform/core/Json.h"
#include "portals/PortalListScreen.h"
#include "site/RequestListDataHolder.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class ReadMoreTextView;

// The request types of one portal, the step between a portal and its create form: the
// portal's description cut to three lines, then one section per request-type group with the
// group's name as header and its request types in the portal's own order. A tap on a row
// opens the create screen of that request type. The portal's announcements wait behind a
// bar button when there are any.
//
// Each load asks the site for the portal's models and for the theming add-on's item of the
// portal together. Loads may overlap (a pull while the first is still out); each carries a
// generation number, and an answer older than the one on screen is not shown.
class RequestList : public PortalListScreen {
    Q_OBJECT
    Q_PROPERTY(QString portalId MEMBER portalId)
public:
    // The request types of one request-type group, in display order.
    struct Sections {
        QList<QList<RequestListDataHolder>> rows;
        QStringList names;
    };

    explicit RequestList(QObject *parent = nullptr);
    ~RequestList() override;

    ReadMoreTextView *requestDescription = nullptr;
    platform::TableView *tableView = nullptr;
    // Set by the opener before the view loads.
    QString portalId;
    // From the models answer; handed to the create screen.
    QString serviceDeskId;
    QStringList sectionGroupName;
    QList<QList<RequestListDataHolder>> requestListArrayDataHolder;

    static platform::Json modelsBody(const QString &portalId);
    // The sections of a portal's models answer: groups in the order of reqGroups, each with
    // the request types that name it, ordered by the group's orderMapping list when it has
    // one. A pure function of its arguments.
    static Sections buildSections(const platform::Json &portal, const platform::Json &groups,
                                  const platform::Json &requestTypes);
    // One row of a request type listed in the group groupId.
    static RequestListDataHolder rowOf(const platform::Json &requestType, qint64 groupId);

    void loadRequestTypes(bool showIndicator);
    void pulledRefreshControl() override;
    // Themed: the theming banners in first; otherwise the portal's "announcement" and
    // "portalAnnouncement" objects.
    void readAnnouncements(const platform::Json &first, const platform::Json &portalAnnouncement, bool themed);
    void showGroupName(int section);
    void openCreateForm(const platform::IndexPath &indexPath);

    // Table.
    int numberOfSections(platform::TableView *table) override;
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    QWidget *viewForHeader(platform::TableView *table, int section) override;
    void willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reload() override;
    bool hasRows() const override { return !requestListArrayDataHolder.isEmpty(); }

private:
    void setUpBackButton();
    void setUpDescription();
    void handleRequestTypesResults(const Common::ResolvedPairs &results);
    void applySections(const Sections &sections, int generation);
    void descriptionSizeChanged(bool opened, const platform::IndexPath &indexPath);
    void updateDescriptionHeader();

    QWidget *descriptionHeader_ = nullptr;
};
