#include "portals/CustomerServiceDeskPopUp.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "site/CommonLinks.h"
#include "site/CoreDataStack.h"
#include "ui/ImageViewExtension.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QColor separatorColor()
{
    static const QColor shared = [] {
        QColor grey(Qt::lightGray);
        grey.setAlphaF(0.4f);
        return grey;
    }();
    return shared;
}

} // namespace

CustomerServiceDeskPopUp::CustomerServiceDeskPopUp(QObject *parent) : platform::ViewController(parent) {}

CustomerServiceDeskPopUp::~CustomerServiceDeskPopUp() { delete table_.data(); }

QWidget *CustomerServiceDeskPopUp::loadView()
{
    auto *table = new platform::TableView;
    table_ = table;
    table->setObjectName(QStringLiteral("customerServiceDeskPopUp"));
    table->setFrameShape(QFrame::NoFrame);
    table->setSeparatorColor(separatorColor());
    table->setTableFooterView(new QWidget);
    table->setMinimumHeight(0);
    table->resize(table->width(), preferredHeight);
    return table;
}

void CustomerServiceDeskPopUp::viewDidLoad()
{
    activityIndicatorView = new platform::ActivityIndicator(table_);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setIndicatorSize(60);
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));

    table_->setDataSource(this);
    table_->setDelegate(this);
    searchViewer = new SearchView(false, [](const std::optional<QString> &) {},
                                  Bundle::localized(SearchView::placeholderKey()));
    // The list answers the field itself, on every keystroke: the search view's own delayed
    // report and its clearing cancel are not used here.
    QLineEdit *bar = searchViewer->searchBar();
    QObject::disconnect(bar, nullptr, searchViewer, nullptr);
    QObject::disconnect(searchViewer->cancelButton(), nullptr, searchViewer, nullptr);
    bar->removeEventFilter(searchViewer);
    bar->installEventFilter(this);
    connect(bar, &QLineEdit::textChanged, this, &CustomerServiceDeskPopUp::searchBarTextDidChange);
    connect(searchViewer->cancelButton(), &QToolButton::clicked, this,
            &CustomerServiceDeskPopUp::searchBarCancelButtonClicked);
    searchViewer->setFixedHeight(40 + 12);
    table_->setTableHeaderView(searchViewer);
    setDefinesPresentationContext(true);
    reloadData();
}

bool CustomerServiceDeskPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (searchViewer && watched == searchViewer->searchBar() && event->type() == QEvent::FocusIn)
        searchViewer->setShowsCancelButton(true);
    return platform::ViewController::eventFilter(watched, event);
}

void CustomerServiceDeskPopUp::searchBarTextDidChange(const QString &text)
{
    searchResultContentRequestList.clear();
    sectionSearchFilteredGroupName.clear();
    searchActive = !text.isEmpty();
    if (searchActive)
        searchViewer->setShowsCancelButton(true);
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

void CustomerServiceDeskPopUp::searchBarCancelButtonClicked()
{
    navigationItem()->setTitleView(nullptr);
    leaveSearch();
}

void CustomerServiceDeskPopUp::ipadCancelButton() { leaveSearch(); }

void CustomerServiceDeskPopUp::leaveSearch()
{
    searchViewer->setShowsCancelButton(false);
    searchViewer->searchBar()->clearFocus();
    if (searchActive) {
        searchActive = false;
        reloadData();
    }
}

void CustomerServiceDeskPopUp::reloadData()
{
    if (!table_)
        return;
    table_->reloadData();
    if (!checkedValues)
        return;
    const QList<QList<RequestListDataHolder>> &sections = shown();
    for (int section = 0; section < sections.size(); ++section)
        for (int row = 0; row < sections.at(section).size(); ++row)
            if (sections.at(section).at(row).id == checkedValues->id) {
                table_->selectRow(platform::IndexPath{section, row}, true);
                return;
            }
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

std::optional<platform::IndexPath> CustomerServiceDeskPopUp::willSelectRow(platform::TableView *table,
                                                                           const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    // A row without an id cannot stand for a choice.
    const RequestListDataHolder *row = rowAt(indexPath);
    if (!row || !row->id)
        return std::nullopt;
    return indexPath;
}

void CustomerServiceDeskPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    const RequestListDataHolder *row = rowAt(indexPath);
    if (!row || !row->id)
        return;
    checkedValues = *row;
    if (selection)
        selection(*row);
}
