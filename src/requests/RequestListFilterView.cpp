/*
 * Builds a panel of one button above a table, and is itself the table's data source and delegate.
 * A press on the button collects the offered lists into an alert: two constant choices, approvals
 * if approvalExist is set, then one action for each entry of organisations. Those public fields
 * and currentVC are read at the press, so they must be set before it.
 */
#include "requests/RequestListFilterView.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "ui/TableViewCells.h"

#include <QPushButton>
#include <QVBoxLayout>

RequestListFilterView::RequestListFilterView(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    containerView = new QWidget(this);
    containerView->setObjectName(QStringLiteral("containerView"));
    outer->addWidget(containerView);
    auto *box = new QVBoxLayout(containerView);
    box->setContentsMargins(0, 0, 0, 0);
    supportRequestTypes = new QPushButton(Bundle::localizedString(QStringLiteral("selectOption")), containerView);
    supportRequestTypes->setObjectName(QStringLiteral("supportRequestTypes"));
    platform::Style::setRole(supportRequestTypes, platform::Style::Role::Secondary);
    box->addWidget(supportRequestTypes);
    tableView = new platform::TableView(containerView);
    tableView->setObjectName(QStringLiteral("requestListFilterTable"));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    box->addWidget(tableView, 1);
    connect(supportRequestTypes, &QPushButton::clicked, this, &RequestListFilterView::supportRequestTypespressed);
}

RequestListFilterView::~RequestListFilterView()
{
    // The table asks its data source while it goes: it goes first.
    delete tableView;
}

void RequestListFilterView::supportRequestTypespressed()
{
    // Emptied before the check for currentVC, so a press clears the items even when no alert can
    // be presented.
    reporteritems.clear();
    if (!currentVC)
        return;
    auto text = [](const char *key) { return Bundle::localizedString(QString::fromLatin1(key)); };
    auto *alert = new platform::AlertController(QString(), text("selectOption"));
    alert->addAction(text("myRequests"));
    alert->addAction(text("allRequests"));
    if (approvalExist)
        alert->addAction(text("approvals"));
    // An organisation without a text name still gets its action, with an empty title, so there is
    // one action for each entry.
    for (const platform::Json &organisation : organisations)
        alert->addAction(organisation["name"].string().value_or(QString()));
    alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    currentVC->present(alert, true);
}

int RequestListFilterView::numberOfRows(platform::TableView *, int) { return 3; }

QWidget *RequestListFilterView::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // A reused cell may carry another row's text, so the label and the accessory are set on both
    // paths; with nothing to reuse a new cell is made.
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    cell->textLabel()->setText(Bundle::localizedString(indexPath.row == 2 ? QStringLiteral("contactSupport")
                                                                          : QStringLiteral("notification")));
    cell->setAccessoryType(platform::TableViewCell::Accessory::DisclosureIndicator);
    return cell;
}
