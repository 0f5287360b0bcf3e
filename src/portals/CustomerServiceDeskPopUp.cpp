#include "portals/CustomerServiceDeskPopUp.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "site/CommonLinks.h"
#include "site/CoreDataStack.h"
#include "ui/ImageViewExtension.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>

CustomerServiceDeskPopUp::CustomerServiceDeskPopUp(QObject *parent)
    : OptionListSheet(Look{QStringLiteral("customerServiceDeskPopUp"), Choice::Single, Search::EveryKey, 40 + 12, false},
                      parent)
{
    // Named by what it picks, wherever it is shown.
    setTitle(Bundle::localized(QStringLiteral("requestType")));
}

void CustomerServiceDeskPopUp::viewDidLoad()
{
    activityIndicatorView = new platform::ActivityIndicator(tableView());
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setIndicatorSize(60);
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    OptionListSheet::viewDidLoad();
    searchViewer = searchView();
}

void CustomerServiceDeskPopUp::searchBarTextDidChange(const QString &text)
{
    searchResultContentRequestList.clear();
    sectionSearchFilteredGroupName.clear();
    beginTypedSearch(text);
    const QString lowered = text.toLower();
    for (int section = 0; section < requestListDataArray.size(); ++section) {
        QList<RequestListDataHolder> kept;
        for (const RequestListDataHolder &row : requestListDataArray.at(section))
            if (row.name && row.name->toLower().contains(lowered))
                kept.append(row);
        searchResultContentRequestList.append(kept);
        sectionSearchFilteredGroupName.append(sectionGroupName.value(section));
    }
    reloadData();
}

void CustomerServiceDeskPopUp::searchBarCancelButtonClicked() { cancelTapped(); }

void CustomerServiceDeskPopUp::ipadCancelButton() { leaveSearch(); }

bool CustomerServiceDeskPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    const RequestListDataHolder *row = rowAt(indexPath);
    return checkedValues && row && row->id == checkedValues->id;
}

const RequestListDataHolder *CustomerServiceDeskPopUp::rowAt(const platform::IndexPath &indexPath) const
{
    const QList<QList<RequestListDataHolder>> &sections = shown();
    if (indexPath.section < 0 || indexPath.section >= sections.size() || indexPath.row < 0
        || indexPath.row >= sections.at(indexPath.section).size())
        return nullptr;
    return &sections.at(indexPath.section).at(indexPath.row);
}

int CustomerServiceDeskPopUp::numberOfSections(platform::TableView *table)
{
    Q_UNUSED(table)
    return int(shown().size());
}

int CustomerServiceDeskPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    return section >= 0 && section < shown().size() ? int(shown().at(section).size()) : 0;
}

QWidget *CustomerServiceDeskPopUp::viewForHeader(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    const QVariant title = (searchActive ? sectionSearchFilteredGroupName : sectionGroupName).value(section);
    auto *header = new QLabel(title.typeId() == QMetaType::QString ? title.toString() : QString());
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(16, 0, 0, 0);
    header->setFont(platform::Fonts::boldSystemFont(20));
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("color: %1; background: %2;")
                              .arg(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")).name(),
                                   platform::NamedColors::color(QStringLiteral("SurfaceColor")).name()));
    return header;
}

int CustomerServiceDeskPopUp::heightForHeader(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return sectionHeaderHeight;
}

QWidget *CustomerServiceDeskPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewWithDescription *>(
        table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
    if (!cell)
        cell = new TableViewWithDescription;
    const RequestListDataHolder *row = rowAt(indexPath);
    if (!row)
        return cell;
    cell->textLabel()->setText(row->name.value_or(QString()));
    cell->detailTextLabel()->setText(row->introHtml ? row->introHtml->string() : QString());
    cell->setAccessibleName(row->name.value_or(QString()));
    QLabel *image = cell->imageView();
    const QSize side(iconSide, iconSide);
    image->setFixedSize(side);
    const QString address = row->icon ? CommonLinks(CoreDataStack().fetchOrCreate<UserInfo>()).requestTypeIconURL(*row->icon)
                                      : QString();
    image->setPixmap(platform::Images::pixmap(QStringLiteral("default_user"), side));
    // Through the loader even without an icon, so an icon still on its way for the row this
    // cell showed before is not put here.
    ImageViewExtension::loadImage(image, address, QStringLiteral("default_user"), side, false);
    return cell;
}

bool CustomerServiceDeskPopUp::choosable(const platform::IndexPath &indexPath) const
{
    // A row without an id cannot stand for a choice.
    const RequestListDataHolder *row = rowAt(indexPath);
    return row && row->id;
}

void CustomerServiceDeskPopUp::choose(const platform::IndexPath &indexPath)
{
    checkedValues = *rowAt(indexPath);
    if (selection)
        selection(*checkedValues);
}
