#include "details/SharedWithActionSheet.h"

#include "platform/core/LoadTickets.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "site/HttpErrorHandler.h"
#include "ui/ImageViewExtension.h"
#include "ui/SearchFailureLine.h"
#include "ui/SearchView.h"
#include "ui/TableViewCells.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace {

using platform::Json;

const QString kSharedWithActionSheetOrganisation = QStringLiteral("ORGANISATION");
constexpr int kHeaderHeight = 40;
constexpr char kSharedWithActionSheetTickedProperty[] = "ticked";

QSize markSize() { return {30, 30}; }

void showTick(platform::TableViewCell *cell, bool ticked)
{
    auto *mark = qobject_cast<QLabel *>(cell->accessoryView());
    if (!mark) {
        mark = new QLabel;
        mark->setObjectName(QStringLiteral("shareTick"));
        mark->setFixedSize(markSize());
        cell->setAccessoryView(mark);
    }
    mark->setProperty(kSharedWithActionSheetTickedProperty, ticked);
    platform::Accessibility::setChecked(cell, ticked);
    mark->setPixmap(platform::IconGlyphs::pixmap(ticked ? QStringLiteral("ticked-box") : QStringLiteral("unticked-box"),
                                                 markSize(), platform::NamedColors::color(QStringLiteral("SecondaryColor")),
                                                 Qt::transparent, 0, Qt::transparent));
}

} // namespace

SharedWithActionSheet::SharedWithActionSheet(const QString &projectId, Selection selection, QObject *parent)
    : platform::ViewController(parent), projectId_(projectId), selection_(std::move(selection)),
      errorsInCommon_(new CommonErrors(this))
{
}

SharedWithActionSheet *SharedWithActionSheet::setSharedWithActionSheet(platform::AlertController *alert,
                                                                       const QString &projectId, Selection submit)
{
    auto reported = std::make_shared<QList<UserPickerDataHolder>>();
    platform::AlertAction *action = alert->addAction(Bundle::localized(QStringLiteral("submit")),
                                                     platform::AlertAction::Style::Default,
                                                     [reported, submit](platform::AlertAction *) {
                                                         if (submit)
                                                             submit(*reported);
                                                     });
    action->setEnabled(false);
    QPointer<platform::AlertAction> button(action);
    auto *picker = new SharedWithActionSheet(projectId, [reported, button](const QList<UserPickerDataHolder> &checked) {
        *reported = checked;
        if (button)
            button->setEnabled(true);
    });
    // The sheet has no title of its own: a screen reader reads it by what it does.
    picker->setTitle(Bundle::localized(QStringLiteral("shareWith")));
    alert->setContentViewController(picker);
    return picker;
}

QWidget *SharedWithActionSheet::loadView()
{
    tableView_ = new platform::TableView;
    tableView_->setObjectName(QStringLiteral("sharedWithTable"));
    tableView_->setAccessibleName(Bundle::localized(QStringLiteral("sharedWith")));
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // The list sits on the sheet's own surface, not on whatever dims the screen behind it.
    platform::Style::setRole(tableView_, platform::Style::Role::Screen);
    tableView_->setSeparatorColor(platform::NamedColors::color(QStringLiteral("ListSeparatorColor")));
    failureLine_ = new SearchFailureLine;
    failureLine_->line()->setObjectName(QStringLiteral("shareSearchFailure"));
    tableView_->setTableFooterView(failureLine_);
    failureLine_->clear();
    tableView_->setFixedHeight(preferredHeight);
    return tableView_;
}

void SharedWithActionSheet::viewDidLoad()
{
    activityIndicatorView_ = new platform::ActivityIndicator(tableView_);
    activityIndicatorView_->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    QPointer<SharedWithActionSheet> self(this);
    // The search view's own pause reports the text; an emptied or cancelled field searches
    // with the empty text again.
    searchView_ = new SearchView(false, [self](const std::optional<QString> &text) {
        if (self)
            self->loadParticipants(text.value_or(QString()));
    }, Bundle::localized(SearchView::placeholderKey()));
    searchView_->setFixedHeight(kHeaderHeight);
    tableView_->setTableHeaderView(searchView_);
    setDefinesPresentationContext(true);
    loadParticipants(QString());
}

void SharedWithActionSheet::loadParticipants(const QString &query)
{
    // The list searches once it is shown; the first search runs as its view loads.
    if (!activityIndicatorView_)
        return;
    // The newest search's ticket is the one on its way; an answer of any other is dropped.
    const quint64 search = platform::LoadTickets::of(this).take(QStringLiteral("search")).number();
    pendingSearch_ = search;
    query_ = query;
    activityIndicatorView_->startAnimating();
    api_.searchParticipants(this, projectId_, query)
        .done(this, [this, search](const Json &answer) { showAnswer(search, answer); })
        .catchError(this, [this, search](const HttpErrorHandler &error) { showFailure(search, error); });
}

void SharedWithActionSheet::showFailure(quint64 search, const HttpErrorHandler &error)
{
    if (search != pendingSearch_)
        return;
    // Rows of an earlier text would pass for matches of this one, and an empty list for none.
    userPickerArrayValues_.clear();
    tableView_->reloadData();
    endSearch(search);
    // An ended session signs in again and searches anew; anything else, or a sign-in that did
    // not come back, says what happened and offers the same search again.
    errorsInCommon_->handleErrorInList(
        this, error, activityIndicatorView_, failureLine_, [this] { loadParticipants(query_); },
        [this] { tableView_->reloadData(); });
}

void SharedWithActionSheet::showAnswer(quint64 search, const Json &answer)
{
    // A slower, older search must not put back the rows of a text the customer has left.
    if (search != pendingSearch_)
        return;
    QList<UserPickerDataHolder> rows;
    for (const Json &element : answer.isArray() ? answer.elements() : QList<Json>()) {
        if (const std::optional<UserPickerDataHolder> row = rowOf(element))
            rows.append(*row);
    }
    // What the site found for this text, even nothing: rows of an earlier text would be
    // offered as matches of this one.
    userPickerArrayValues_ = rows;
    failureLine_->clear();
    tableView_->reloadData();
    endSearch(search);
    emit participantsShown();
}

void SharedWithActionSheet::endSearch(quint64 search)
{
    if (search != pendingSearch_)
        return;
    pendingSearch_ = 0;
    activityIndicatorView_->stopAnimating();
}

std::optional<UserPickerDataHolder> SharedWithActionSheet::rowOf(const Json &element)
{
    UserPickerDataHolder row;
    const Json id = element["id"];
    if (id.isString())
        row.Id = id.stringValue();
    else if (id.isInteger())
        row.Id = QString::number(id.intValue());
    else
        return std::nullopt;
    row.anyObject = element["type"].string();
    row.displayName = element["displayName"].string();
    row.avatar = element["avatar"].string();
    return row;
}

QString SharedWithActionSheet::avatarAddress(const QString &avatar)
{
    return avatar + (avatar.contains(QStringLiteral("size")) ? QStringLiteral("&size=xlarge&format=png")
                                                             : QStringLiteral("&s=48&format=png"));
}

bool SharedWithActionSheet::isChecked(const QString &id) const
{
    for (const UserPickerDataHolder &entry : checkedValues_) {
        if (entry.Id == id)
            return true;
    }
    return false;
}

int SharedWithActionSheet::numberOfRows(platform::TableView *, int) { return int(userPickerArrayValues_.size()); }

QWidget *SharedWithActionSheet::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    const UserPickerDataHolder &row = userPickerArrayValues_.at(indexPath.row);
    cell->textLabel()->setText(row.displayName.value_or(QString()));
    cell->setAccessibleName(row.displayName.value_or(QString()));
    QLabel *avatar = cell->imageView();
    avatar->setFixedSize(markSize());
    // Round on the row's own ground, as people and organisations are shown.
    ImageViewExtension::setRound(avatar, true);
    const QString fallback = row.anyObject == kSharedWithActionSheetOrganisation ? QStringLiteral("organization") : QStringLiteral("default_user");
    avatar->setPixmap(platform::Images::findPixmap(row.avatar ? QStringLiteral("default_user") : fallback, markSize()));
    if (row.avatar)
        ImageViewExtension::loadImage(avatar, avatarAddress(*row.avatar), QStringLiteral("default_user"), markSize(), false);
    else
        ImageViewExtension::forgetAddress(avatar);
    showTick(cell, row.Id && isChecked(*row.Id));
    return cell;
}

void SharedWithActionSheet::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    table->deselectRow(indexPath);
    const UserPickerDataHolder row = userPickerArrayValues_.at(indexPath.row);
    if (!row.Id)
        return;
    const bool ticked = !isChecked(*row.Id);
    if (ticked)
        checkedValues_.append(row);
    else
        checkedValues_.removeIf([&row](const UserPickerDataHolder &entry) { return entry.Id == row.Id; });
    if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow(indexPath)))
        showTick(cell, ticked);
    if (selection_)
        selection_(checkedValues_);
}
