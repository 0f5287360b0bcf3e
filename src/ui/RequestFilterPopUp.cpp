#include "ui/RequestFilterPopUp.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "site/CommonLinks.h"
#include "ui/ImageViewExtension.h"
#include "ui/TableViewCells.h"

#include <QEvent>
#include <QLabel>

namespace {

const char *const kBoxName = "filterBox";
const char *const kRequestFilterPopUpTickedProperty = "ticked";

QSize requestFilterPopUpIconSize() { return QSize(RequestFilterPopUp::iconSide, RequestFilterPopUp::iconSide); }

} // namespace

RequestFilterPopUp::RequestFilterPopUp(const QList<RquestListPickerData> &tableValue,
                                       const QList<RquestListPickerData> &selectedItem, bool isMultiple,
                                       Selection selection, QObject *parent)
    : platform::ViewController(parent), tableValue_(tableValue), selectedItem_(selectedItem), isMultiple_(isMultiple),
      selection_(std::move(selection))
{
}

platform::TableView *RequestFilterPopUp::tableView()
{
    if (!tableView_) {
        tableView_ = new platform::TableView;
        tableView_->setObjectName(QStringLiteral("requestFilterPopUpTable"));
        tableView_->setDataSource(this);
        tableView_->setDelegate(this);
        tableView_->setSeparatorColor(platform::NamedColors::color(QStringLiteral("ListSeparatorColor")));
        tableView_->setTableFooterView(new QWidget);
        tableView_->setFrameShape(QFrame::NoFrame);
        tableView_->viewport()->setAutoFillBackground(false);
        tableView_->installEventFilter(this);
    }
    return tableView_;
}

QWidget *RequestFilterPopUp::loadView() { return tableView(); }

void RequestFilterPopUp::viewDidLoad()
{
    setDefinesPresentationContext(true);
    tableView_->setAllowsMultipleSelection(isMultiple_);
    tableView_->reloadData();
    selectChosenRows();
    updatePreferredContentSize();
}

void RequestFilterPopUp::selectChosenRows()
{
    for (int row = 0; row < tableValue_.size(); ++row)
        if (isChosen(tableValue_.at(row)))
            tableView_->selectRow(platform::IndexPath{0, row}, true, platform::TableView::ScrollPosition::None);
}

bool RequestFilterPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tableView_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updatePreferredContentSize();
    return platform::ViewController::eventFilter(watched, event);
}

void RequestFilterPopUp::updatePreferredContentSize()
{
    const int height = tableValue_.isEmpty() ? 0 : tableView_->contentHeight();
    preferredContentSize_ = QSize(preferredContentSize_.width(), height);
    const int shown = std::min(height, maximumShownHeight);
    if (tableView_->minimumHeight() != shown || tableView_->maximumHeight() != shown)
        tableView_->setFixedHeight(shown);
}

bool RequestFilterPopUp::isChosen(const RquestListPickerData &row) const
{
    for (const RquestListPickerData &chosen : selectedItem_)
        if (sameChoice(chosen, row))
            return true;
    return false;
}

int RequestFilterPopUp::numberOfRows(platform::TableView *, int) { return int(tableValue_.size()); }

QWidget *RequestFilterPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    // One choice shows the current one as the selected row; several show it in the box.
    cell->setSelectionStyle(isMultiple_ ? platform::TableViewCell::SelectionStyle::None
                                        : platform::TableViewCell::SelectionStyle::Default);
    const RquestListPickerData &row = tableValue_.at(indexPath.row);
    cell->textLabel()->setText(row.label.value_or(QString()));
    const bool shown = showIcon(cell, row);
    if (isMultiple_ && (row.value || shown))
        showBox(cell, isChosen(row));
    else
        cell->setAccessoryView(nullptr);
    cell->setAccessibleName(row.label.value_or(QString()));
    return cell;
}

bool RequestFilterPopUp::showIcon(platform::TableViewCell *cell, const RquestListPickerData &row)
{
    QLabel *imageView = cell->imageView();
    imageView->setFixedSize(requestFilterPopUpIconSize());
    QString address;
    if (row.iconUrl)
        address = row.iconUrl->contains(u'?') ? *row.iconUrl : *row.iconUrl + QStringLiteral("?format=png");
    else if (row.imageString)
        address = CommonLinks(common).requestTypeIconURL(*row.imageString);
    if (row.iconUrl || row.imageString) {
        imageView->setPixmap(platform::Images::findPixmap(QStringLiteral("default_user"), requestFilterPopUpIconSize()));
        ImageViewExtension::loadImage(imageView, address, QStringLiteral("default_user"), requestFilterPopUpIconSize(), false);
        return true;
    }
    ImageViewExtension::forgetAddress(imageView);
    if (row.image && !row.image->isNull()) {
        imageView->setPixmap(QPixmap::fromImage(*row.image).scaled(requestFilterPopUpIconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return true;
    }
    imageView->setPixmap(QPixmap());
    imageView->hide();
    return false;
}

void RequestFilterPopUp::showBox(platform::TableViewCell *cell, bool ticked)
{
    auto *box = qobject_cast<QLabel *>(cell->accessoryView());
    if (!box || box->objectName() != QLatin1String(kBoxName)) {
        box = new QLabel;
        box->setObjectName(QLatin1String(kBoxName));
        box->setFixedSize(requestFilterPopUpIconSize());
        cell->setAccessoryView(box);
    }
    box->setProperty(kRequestFilterPopUpTickedProperty, ticked);
    platform::Accessibility::setChecked(cell, ticked);
    box->setPixmap(platform::IconGlyphs::pixmap(ticked ? QStringLiteral("ticked-box") : QStringLiteral("unticked-box"),
                                                requestFilterPopUpIconSize(),
                                                platform::NamedColors::color(QStringLiteral("SecondaryColor")),
                                                Qt::transparent, 0, Qt::transparent));
}

std::optional<platform::IndexPath> RequestFilterPopUp::willSelectRow(platform::TableView *,
                                                                     const platform::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= tableValue_.size() || !isChoosable(tableValue_.at(indexPath.row)))
        return std::nullopt;
    return indexPath;
}

std::optional<platform::IndexPath> RequestFilterPopUp::willDeselectRow(platform::TableView *,
                                                                       const platform::IndexPath &indexPath)
{
    // A one-choice list moves its selection to the tapped row by itself; an inert row never
    // loses the mark it was given.
    if (indexPath.row < 0 || indexPath.row >= tableValue_.size()
        || (isMultiple_ && !isChoosable(tableValue_.at(indexPath.row))))
        return std::nullopt;
    return indexPath;
}

void RequestFilterPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= tableValue_.size())
        return;
    const RquestListPickerData row = tableValue_.at(indexPath.row);
    if (!isChoosable(row))
        return;
    if (!isMultiple_) {
        selectedItem_ = {row};
    } else {
        if (!isChosen(row))
            selectedItem_.append(row);
        if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow(indexPath)))
            showBox(cell, true);
    }
    if (selection_)
        selection_(selectedItem_);
}

void RequestFilterPopUp::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    if (!isMultiple_ || indexPath.row < 0 || indexPath.row >= tableValue_.size())
        return;
    const RquestListPickerData row = tableValue_.at(indexPath.row);
    if (!isChoosable(row))
        return;
    selectedItem_.removeIf([&row](const RquestListPickerData &chosen) { return sameChoice(chosen, row); });
    if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow(indexPath)))
        showBox(cell, false);
    if (selection_)
        selection_(selectedItem_);
}
