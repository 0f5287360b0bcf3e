#include "portals/ServiceDeskPopUp.h"

#include "platform/ui/Images.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "ui/ImageViewExtension.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int logoSide = 30;

QColor separatorColor()
{
    static const QColor shared = [] {
        QColor grey(Qt::lightGray);
        grey.setAlphaF(0.4f);
        return grey;
    }();
    return shared;
}

bool matches(const std::optional<QString> &field, const QString &lowered)
{
    return field && field->toLower().contains(lowered);
}

} // namespace

ServiceDeskPopUp::ServiceDeskPopUp(QObject *parent) : platform::ViewController(parent) {}

ServiceDeskPopUp::~ServiceDeskPopUp()
{
    delete table_.data();
}

QWidget *ServiceDeskPopUp::loadView()
{
    auto *table = new platform::TableView;
    table_ = table;
    table->setObjectName(QStringLiteral("serviceDeskPopUp"));
    table->setFrameShape(QFrame::NoFrame);
    table->setSeparatorColor(separatorColor());
    table->setTableFooterView(new QWidget);
    table->setMinimumHeight(0);
    table->resize(table->width(), preferredHeight);
    return table;
}

void ServiceDeskPopUp::viewDidLoad()
{
    table_->setDataSource(this);
    table_->setDelegate(this);
    searchView_ = new SearchView(false, [](const std::optional<QString> &) {},
                                 Bundle::localized(SearchView::placeholderKey()));
    // The list answers the field itself, on every keystroke: the search view's own delayed
    // report and its clearing cancel are not used here.
    QLineEdit *bar = searchView_->searchBar();
    QObject::disconnect(bar, nullptr, searchView_, nullptr);
    QObject::disconnect(searchView_->cancelButton(), nullptr, searchView_, nullptr);
    bar->removeEventFilter(searchView_);
    bar->installEventFilter(this);
    connect(bar, &QLineEdit::textChanged, this, &ServiceDeskPopUp::filter);
    connect(searchView_->cancelButton(), &QToolButton::clicked, this, &ServiceDeskPopUp::clearSearch);
    searchView_->setFixedHeight(52);
    table_->setTableHeaderView(searchView_);
    setDefinesPresentationContext(true);
    reload();
}

bool ServiceDeskPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (searchView_ && watched == searchView_->searchBar() && event->type() == QEvent::FocusIn)
        searchView_->setShowsCancelButton(true);
    return platform::ViewController::eventFilter(watched, event);
}

void ServiceDeskPopUp::filter(const QString &text)
{
    searchActive = !text.isEmpty();
    if (searchActive)
        searchView_->setShowsCancelButton(true);
    const QString lowered = text.toLower();
    searchResultContentPortals.clear();
    for (const PortalDataHolder &portal : std::as_const(arrayPortals))
        if (matches(portal.projectName, lowered) || matches(portal.projectKey, lowered))
            searchResultContentPortals.append(portal);
    reload();
}

void ServiceDeskPopUp::clearSearch()
{
    navigationItem()->setTitleView(nullptr);
    searchView_->setShowsCancelButton(false);
    searchView_->searchBar()->clearFocus();
    if (searchActive) {
        searchActive = false;
        reload();
    }
}

void ServiceDeskPopUp::reload()
{
    if (!table_)
        return;
    table_->reloadData();
    if (!checkedValues)
        return;
    const QList<PortalDataHolder> &list = shown();
    for (int row = 0; row < list.size(); ++row)
        if (list.at(row).portalId == checkedValues->portalId) {
            table_->selectRow(platform::IndexPath{0, row}, true);
            break;
        }
}

QString ServiceDeskPopUp::logoAddress(const QString &siteAddress, const QString &logoUrl)
{
    const QString marker = QStringLiteral("/rest/");
    const qsizetype at = logoUrl.lastIndexOf(marker);
    if (at >= 0)
        return siteAddress + marker + logoUrl.mid(at + marker.size());
    // A logo outside the REST paths: a full address stays as it is, a site path goes on the
    // signed-in site.
    if (!QUrl(logoUrl).isRelative())
        return logoUrl;
    return siteAddress + logoUrl;
}

int ServiceDeskPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(shown().size());
}

QWidget *ServiceDeskPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewWithDescription *>(
        table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
    if (!cell)
        cell = new TableViewWithDescription;
    const PortalDataHolder &portal = shown().at(indexPath.row);
    cell->textLabel()->setText(portal.projectKey.value_or(QString()));
    cell->detailTextLabel()->setText(portal.projectName.value_or(QString()));
    QLabel *image = cell->imageView();
    image->setFixedSize(logoSide, logoSide);
    const QSize side(logoSide, logoSide);
    if (!portal.logoUrl) {
        // Through the loader, so a logo still on its way for the row this cell showed
        // before is not put here.
        ImageViewExtension::loadImage(image, QString(), QStringLiteral("defaultProject"), side, false);
        return cell;
    }
    image->setPixmap(platform::Images::pixmap(QStringLiteral("default_user"), side));
    const std::shared_ptr<UserInfo> info = CoreDataStack().fetchOrCreate<UserInfo>();
    const QString site = info && info->url ? *info->url : QString();
    // Without a signed-in site there is nowhere to load the logo from: the placeholder stays.
    ImageViewExtension::loadImage(image, site.isEmpty() ? QString() : logoAddress(site, *portal.logoUrl),
                                  QStringLiteral("default_user"), side, false);
    return cell;
}

std::optional<platform::IndexPath> ServiceDeskPopUp::willSelectRow(platform::TableView *table,
                                                                   const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    // A portal without an id cannot stand for a choice.
    if (indexPath.row < 0 || indexPath.row >= shown().size() || !shown().at(indexPath.row).portalId)
        return std::nullopt;
    return indexPath;
}

void ServiceDeskPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (indexPath.row < 0 || indexPath.row >= shown().size())
        return;
    const PortalDataHolder portal = shown().at(indexPath.row);
    if (!portal.portalId)
        return;
    checkedValues = portal;
    if (selection)
        selection(portal);
}
