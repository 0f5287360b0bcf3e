#include "form/fields/choice/OptionListTable.h"

#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "ui/SearchView.h"

#include <QColor>
#include <QWidget>

#include <utility>

platform::TableView *OptionListTable::make(const QString &name, int preferredHeight)
{
    auto *table = new platform::TableView;
    table->setObjectName(name);
    table->setFrameShape(QFrame::NoFrame);
    // The list sits on the sheet's own surface, not on whatever dims the screen behind it.
    platform::Style::setRole(table, platform::Style::Role::Screen);
    QColor separator(Qt::lightGray);
    separator.setAlphaF(0.4f);
    table->setSeparatorColor(separator);
    table->setTableFooterView(new QWidget);
    table->setMinimumSize(0, preferredHeight);
    table->resize(table->width(), preferredHeight);
    return table;
}

SearchView *OptionListTable::addSearch(platform::TableView *table, int height,
                                       std::function<void(const std::optional<QString> &)> search)
{
    auto *searchView = new SearchView(false, std::move(search), Bundle::localized(SearchView::placeholderKey()));
    searchView->setFixedHeight(height);
    table->setTableHeaderView(searchView);
    return searchView;
}
