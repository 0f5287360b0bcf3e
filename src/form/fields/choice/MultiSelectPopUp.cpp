#include "form/fields/choice/MultiSelectPopUp.h"

#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/MultiSelect.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewCells.h"

#include <QLabel>

#include <algorithm>

using platform::Json;

MultiSelectPopUp::MultiSelectPopUp(const Options &values, const Json &json, const std::optional<Options> &checkedValues,
                                   Selection selection, QObject *parent)
    : FieldOptionSheet(QStringLiteral("multiSelectPopUp"), Choice::Multiple, values, json, parent),
      selection(std::move(selection)), checkedValues(checkedValues)
{
}

bool MultiSelectPopUp::isChecked(const MultiSingleSelectDataHolder &option) const
{
    if (!checkedValues)
        return false;
    return std::any_of(checkedValues->cbegin(), checkedValues->cend(),
                       [&](const MultiSingleSelectDataHolder &ticked) { return MultiSelect::sameOption(ticked, option); });
}

void MultiSelectPopUp::drawMark(QLabel *mark, bool checked)
{
    const QString glyph = ChoiceGlyphs::name(checked ? ChoiceGlyphs::Role::Checked : ChoiceGlyphs::Role::Unchecked);
    mark->setPixmap(platform::IconGlyphs::pixmap(glyph, QSize(markSide, markSide),
                                                 platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
    mark->setProperty("checked", checked);
}

QLabel *MultiSelectPopUp::markOfRow(int row) const
{
    auto *cell = tableView() ? qobject_cast<TableViewCells *>(tableView()->cellForRow({0, row})) : nullptr;
    return cell ? qobject_cast<QLabel *>(cell->accessoryView()) : nullptr;
}

void MultiSelectPopUp::showMark(int row, bool checked)
{
    if (QLabel *mark = markOfRow(row))
        drawMark(mark, checked);
    if (QWidget *cell = tableView() ? tableView()->cellForRow({0, row}) : nullptr)
        platform::Accessibility::setChecked(cell, checked);
}

QWidget *MultiSelectPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    const MultiSingleSelectDataHolder &option = item(indexPath.row);
    cell->textLabel()->setText(option.label.value_or(QString()));
    showCheckMark(cell, isChecked(option));
    return cell;
}

QLabel *MultiSelectPopUp::showCheckMark(TableViewCells *cell, bool checked)
{
    auto *mark = qobject_cast<QLabel *>(cell->accessoryView());
    if (!mark) {
        mark = new QLabel;
        mark->setObjectName(QStringLiteral("checkMark"));
        mark->setFixedSize(markSide, markSide);
        mark->setAttribute(Qt::WA_TranslucentBackground);
        mark->setFrameShape(QFrame::NoFrame);
        // The mark tells the eye only: the row tells a screen reader it is checked.
        platform::Accessibility::setDecorative(mark);
        cell->setAccessoryView(mark);
    }
    drawMark(mark, checked);
    platform::Accessibility::setChecked(cell, checked);
    return mark;
}

void MultiSelectPopUp::choose(const platform::IndexPath &indexPath)
{
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    if (!checkedValues)
        checkedValues = Options();
    if (!isChecked(option))
        checkedValues->append(option);
    showMark(indexPath.row, true);
    if (selection)
        selection(checkedValues);
}

void MultiSelectPopUp::unchoose(const platform::IndexPath &indexPath)
{
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    if (!checkedValues)
        checkedValues = Options();
    // A value chosen twice goes with one untick.
    checkedValues->removeIf(
        [&](const MultiSingleSelectDataHolder &ticked) { return MultiSelect::sameOption(ticked, option); });
    showMark(indexPath.row, false);
    if (selection)
        selection(checkedValues);
}
