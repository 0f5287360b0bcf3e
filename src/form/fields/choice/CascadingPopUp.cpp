#include "form/fields/choice/CascadingPopUp.h"

#include "form/fields/choice/CascadingPicker.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kCell = QStringLiteral("cascadingPopUpCell");

platform::TableView *newColumn(const QString &name)
{
    auto *column = new platform::TableView;
    column->setObjectName(name);
    column->setFrameShape(QFrame::NoFrame);
    platform::Style::setRole(column, platform::Style::Role::Screen);
    column->setTableFooterView(new QWidget);
    column->setMinimumHeight(CascadingPopUp::preferredHeight);
    return column;
}

} // namespace

CascadingPopUp::CascadingPopUp(QObject *parent) : platform::ViewController(parent) {}

CascadingPopUp::~CascadingPopUp()
{
    // The columns name this controller as their source: they go first.
    delete root_.data();
}

QWidget *CascadingPopUp::loadView()
{
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("cascadingPopUp"));
    platform::Style::setRole(root_, platform::Style::Role::Screen);
    parents_ = newColumn(QStringLiteral("parentColumn"));
    children_ = newColumn(QStringLiteral("childColumn"));
    auto *row = new QHBoxLayout(root_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(parents_, 1);
    row->addWidget(children_, 1);
    root_->setMinimumHeight(preferredHeight);
    return root_;
}

void CascadingPopUp::viewDidLoad()
{
    setDefinesPresentationContext(true);
    arrayHolder.insert(0, CascadingPicker::noneEntry());
    parentRow_ = 0;
    childRow_ = 0;
    for (platform::TableView *column : {parents_.data(), children_.data()}) {
        column->setDataSource(this);
        column->setDelegate(this);
        column->reloadData();
    }
    parents_->selectRow(platform::IndexPath{0, 0});
    if (children_->numberOfRows(0) > 0)
        children_->selectRow(platform::IndexPath{0, 0});
}

QList<MultiSingleSelectDataHolder> CascadingPopUp::shownChildren() const
{
    const QList<int> keys = arrayHolder.keys();
    if (parentRow_ < 0 || parentRow_ >= keys.size())
        return {};
    return arrayHolder.value(keys.at(parentRow_)).children.value_or(QList<MultiSingleSelectDataHolder>());
}

int CascadingPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(section)
    return int(table == parents_ ? arrayHolder.size() : shownChildren().size());
}

QWidget *CascadingPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<platform::TableViewCell *>(table->dequeueReusableCell(kCell));
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCell::Style::Default, kCell);
    MultiSingleSelectDataHolder entry;
    if (table == parents_) {
        const QList<int> keys = arrayHolder.keys();
        if (indexPath.row < keys.size())
            entry = arrayHolder.value(keys.at(indexPath.row));
    } else {
        const QList<MultiSingleSelectDataHolder> children = shownChildren();
        if (indexPath.row < children.size())
            entry = children.at(indexPath.row);
    }
    cell->textLabel()->setText(entry.label.value_or(QString()));
    cell->textLabel()->setWordWrap(true);
    return cell;
}

void CascadingPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    if (table == parents_)
        select(indexPath.row, childRow_);
    else
        select(parentRow_, indexPath.row);
}

void CascadingPopUp::select(int parentRow, int childRow)
{
    // Until the columns exist there is no "none" parent to count rows from.
    if (!parents_ || !children_ || parentRow < 0 || parentRow >= arrayHolder.size())
        return;
    const bool parentMoved = parentRow != parentRow_;
    parentRow_ = parentRow;
    const int count = int(shownChildren().size());
    // The right column keeps its row while the new parent has one there, else its "none".
    childRow_ = childRow >= 0 && childRow < count ? childRow : 0;
    parents_->selectRow(platform::IndexPath{0, parentRow_});
    if (parentMoved)
        children_->reloadData();
    if (count > 0)
        children_->selectRow(platform::IndexPath{0, childRow_});
    changed();
}

void CascadingPopUp::changed()
{
    const QList<int> keys = arrayHolder.keys();
    std::optional<MultiSingleSelectDataHolder> parent;
    if (parentRow_ < keys.size())
        parent = arrayHolder.value(keys.at(parentRow_));
    std::optional<MultiSingleSelectDataHolder> child;
    const QList<MultiSingleSelectDataHolder> children = shownChildren();
    if (!children.isEmpty())
        child = children.at(childRow_ < children.size() ? childRow_ : 0);
    if (action)
        action(this, parent, child);
}
