/*
 * Shows a long list through reused cells. The screen is the table's data source and delegate at
 * once: the table asks it for a cell per row and reports a selection to it, which pushes a simple
 * detail screen onto the navigation stack.
 */
#include "GalleryListScreen.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kRows = 10000;
// Cells are created and dequeued under this same name; if the two differed, no cell would be found
// for reuse.
const QString kReuse = QStringLiteral("row");
} // namespace

GalleryListScreen::GalleryListScreen(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("10,000 rows"));
}

void GalleryListScreen::viewDidLoad()
{
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    table_ = new platform::TableView(view());
    table_->setDataSource(this);
    table_->setDelegate(this);
    layout->addWidget(table_);
}

int GalleryListScreen::numberOfRows(platform::TableView *, int) { return kRows; }

QWidget *GalleryListScreen::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // A dequeued cell still shows its former row, so both texts and the accessory are set again
    // below for new and reused cells alike.
    auto *cell = qobject_cast<platform::TableViewCell *>(table->dequeueReusableCell(kReuse));
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCell::Style::Subtitle, kReuse);
    // Rows count from 0 but are shown from 1, so index 0 reads "Row 1".
    cell->textLabel()->setText(QStringLiteral("Row %1").arg(indexPath.row + 1));
    // Indexes 0, 3, 6 and so on get the longer text, that is Row 1, Row 4 and Row 7.
    cell->detailTextLabel()->setText(indexPath.row % 3 == 0 ? QStringLiteral("A taller row with a second line of detail")
                                                            : QStringLiteral("Detail"));
    cell->setAccessoryType(platform::TableViewCell::Accessory::DisclosureIndicator);
    return cell;
}

void GalleryListScreen::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // Cleared before the push, so the row is not still highlighted when the user comes back.
    table->deselectRow(indexPath, true);
    auto *detail = new platform::ViewController;
    detail->setTitle(QStringLiteral("Row %1").arg(indexPath.row + 1));
    auto *label = new QLabel(QStringLiteral("Pushed from row %1").arg(indexPath.row + 1), detail->view());
    label->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(detail->view()))->addWidget(label);
    navigationController()->pushViewController(detail, true);
}
