#include "ui/DefaultPopUp.h"

#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewCells.h"

#include <QEvent>

namespace {

constexpr int kDefaultPopUpMarkSize = 20;

QColor systemGreen() { return QColor(52, 199, 89); }
QColor systemRed() { return QColor(255, 59, 48); }

} // namespace

DefaultPopUp::DefaultPopUp(const QList<DefaultDataHolder> &tableValue, Selection selection, QObject *parent)
    : platform::ViewController(parent), tableValue_(tableValue), selection_(std::move(selection))
{
}

platform::TableView *DefaultPopUp::tableView()
{
    if (!tableView_) {
        tableView_ = new platform::TableView;
        tableView_->setObjectName(QStringLiteral("defaultPopUpTable"));
        tableView_->setDataSource(this);
        tableView_->setDelegate(this);
        // The list sits on the sheet's own surface, not on whatever dims the screen behind it.
        platform::Style::setRole(tableView_, platform::Style::Role::Screen);
        tableView_->setSeparatorColor(platform::NamedColors::color(QStringLiteral("ListSeparatorColor")));
        tableView_->setTableFooterView(new QWidget);
        tableView_->installEventFilter(this);
    }
    return tableView_;
}

QWidget *DefaultPopUp::loadView() { return tableView(); }

void DefaultPopUp::viewDidLoad()
{
    setDefinesPresentationContext(true);
    tableView_->reloadData();
    updatePreferredContentSize();
}

bool DefaultPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tableView_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updatePreferredContentSize();
    return platform::ViewController::eventFilter(watched, event);
}

void DefaultPopUp::updatePreferredContentSize()
{
    const int height = tableValue_.isEmpty() ? 0 : tableView_->contentHeight();
    preferredContentSize_ = QSize(preferredContentSize_.width(), height);
    const int shown = std::min(height, maximumShownHeight);
    if (tableView_->minimumHeight() != shown || tableView_->maximumHeight() != shown)
        tableView_->setFixedHeight(shown);
}

int DefaultPopUp::numberOfRows(platform::TableView *, int) { return int(tableValue_.size()); }

QWidget *DefaultPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    const DefaultDataHolder &row = tableValue_.at(indexPath.row);
    cell->textLabel()->setText(row.name.value_or(QString()));
    QPixmap mark;
    if (row.id)
        mark = platform::Images::pixmap(QStringLiteral("transfer"), QSize(kDefaultPopUpMarkSize, kDefaultPopUpMarkSize));
    else if (row.key == QStringLiteral("valid"))
        mark = platform::IconGlyphs::pixmap(QStringLiteral("check-mark"), QSize(kDefaultPopUpMarkSize, kDefaultPopUpMarkSize), systemGreen());
    else
        mark = platform::IconGlyphs::pixmap(QStringLiteral("clear"), QSize(kDefaultPopUpMarkSize, kDefaultPopUpMarkSize), systemRed());
    cell->imageView()->setPixmap(mark);
    cell->setProperty("markColor", row.id ? QVariant() : QVariant(row.key == QStringLiteral("valid") ? systemGreen()
                                                                                                     : systemRed()));
    return cell;
}

void DefaultPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    table->deselectRow(indexPath);
    const DefaultDataHolder row = tableValue_.at(indexPath.row);
    if (!row.key || !row.id)
        return;
    if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow(indexPath)))
        cell->setAccessoryType(platform::TableViewCell::Accessory::None);
    if (selection_)
        selection_(row);
}
