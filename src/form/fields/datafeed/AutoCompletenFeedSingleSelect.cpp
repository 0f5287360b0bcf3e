#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"

#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"
#include "platform/ui/TableView.h"
#include "site/GlobalVariables.h"

#include <QPointer>
#include <QTimer>

const QString AutoCompletenFeedSingleSelect::rowStyleSheet =
    QStringLiteral("<style>p {font-size:16px; color: #687886; } img{ max-width: 250px;max-height: 144px;"
                   "object-fit: fill;} a{font-size:16px}</style>");

AutoCompletenFeedSingleSelect::AutoCompletenFeedSingleSelect(const Options &tableValue, const platform::Json &json,
                                                             const std::optional<NFeedSelectDataHolder> &checkedValue,
                                                             Selection selection, QObject *parent)
    : SingleSelectnFeedPopUp(QStringLiteral("autoCompletenFeedSingleSelect"), tableValue, json, checkedValue,
                             std::move(selection), parent)
{
}

void AutoCompletenFeedSingleSelect::applyOptions(const NFeedOptionPage &page)
{
    tableValue.clear();
    tableValue.reserve(page.options.size());
    for (const NFeedSelectDataHolder &option : page.options) {
        tableValue.append(listed(option, true));
        if (adoptsMarks() && option.selected == true)
            checkedValue = tableValue.last();
    }
}

void AutoCompletenFeedSingleSelect::prepareCell(NFeedTextViewTableViewCell *cell, int row)
{
    SingleSelectnFeedPopUp::prepareCell(cell, row);
    const NFeedSelectDataHolder &option = item(row);
    // The list drew a row with its HTML already; one with only its text shows plain so far.
    if (!option.singleLabel)
        return;
    if (option.attributedString) {
        cell->setOptionText(*option.attributedString);
    } else {
        // Rendered on a later turn, so handing out the row stays quick.
        QTimer::singleShot(0, this, [this, row, html = *option.singleLabel, shown = QPointer(cell)] {
            renderLabel(row, html, shown);
        });
    }
}

void AutoCompletenFeedSingleSelect::renderLabel(int row, const QString &html,
                                                const QPointer<NFeedTextViewTableViewCell> &cell)
{
    Options &options = searchActive ? searchResultContent : tableValue;
    // The list may have changed its rows since: the text belongs to the record only while
    // that row still holds it.
    if (row >= options.size() || options.at(row).singleLabel != html || options.at(row).attributedString)
        return;
    options[row].attributedString = GlobalVariables::htmlToAttributedString(html + rowStyleSheet);
    // A cell handed out again for another row meanwhile shows that row's text.
    if (cell && tableView()->cellForRow({0, row}) == cell.data())
        cell->setOptionText(*options.at(row).attributedString);
}
