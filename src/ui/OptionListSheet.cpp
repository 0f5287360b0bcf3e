#include "ui/OptionListSheet.h"

#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "ui/SearchView.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <utility>

OptionListSheet::OptionListSheet(Look look, QObject *parent)
    : platform::ViewController(parent), look_(std::move(look))
{
}

OptionListSheet::~OptionListSheet() { delete table_.data(); }

platform::TableView *OptionListSheet::tableView() const { return table_.data(); }

QWidget *OptionListSheet::loadView()
{
    auto *table = new platform::TableView;
    table_ = table;
    table->setObjectName(look_.name);
    table->setFrameShape(QFrame::NoFrame);
    if (look_.fullHeightOnSurface)
        // The list sits on the sheet's own surface, not on whatever dims the screen behind it.
        platform::Style::setRole(table, platform::Style::Role::Screen);
    table->setSeparatorColor(platform::NamedColors::color(QStringLiteral("ListSeparatorColor")));
    table->setTableFooterView(new QWidget);
    if (look_.fitRowsUpTo <= 0) {
        table->setMinimumSize(0, look_.fullHeightOnSurface ? preferredHeight : 0);
        table->resize(table->width(), preferredHeight);
        preferredContentSize_ = QSize(0, preferredHeight);
    }
    if (look_.choice == Choice::Multiple)
        table->setAllowsMultipleSelection(true);
    return table;
}

void OptionListSheet::viewDidLoad()
{
    setDefinesPresentationContext(true);
    table_->setDataSource(this);
    table_->setDelegate(this);
    if (look_.fitRowsUpTo > 0)
        table_->installEventFilter(this);
    if (!look_.searchField) {
        reload();
        return;
    }
    QPointer<OptionListSheet> self(this);
    SearchView::Selection report;
    if (look_.search == Search::AfterPause)
        report = [self](const std::optional<QString> &text) {
            if (self)
                self->searched(text);
        };
    else
        report = [](const std::optional<QString> &) {};
    searchView_ = new SearchView(look_.addButton, std::move(report), Bundle::localized(SearchView::placeholderKey()));
    if (look_.search == Search::EveryKey) {
        // The list answers the field itself, on every keystroke: the search view's own
        // delayed report and its clearing cancel are not used here.
        QLineEdit *bar = searchView_->searchBar();
        QObject::disconnect(bar, nullptr, searchView_, nullptr);
        QObject::disconnect(searchView_->cancelButton(), nullptr, searchView_, nullptr);
        bar->removeEventFilter(searchView_);
        bar->installEventFilter(this);
        connect(bar, &QLineEdit::textChanged, this, [this](const QString &text) { typed(text); });
        connect(searchView_->cancelButton(), &QToolButton::clicked, this, &OptionListSheet::cancelTapped);
    }
    searchView_->setFixedHeight(look_.searchHeight);
    if (look_.searchInTitle)
        navigationItem()->setTitleView(searchView_);
    else
        table_->setTableHeaderView(searchView_);
    reload();
}

bool OptionListSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: the table sends events of its own while it is destroyed, when
    // it is no longer a table and its pointer may not be read as one.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) && look_.fitRowsUpTo > 0
        && watched == table_)
        fitRows();
    if (event->type() == QEvent::FocusIn && searchView_ && watched == searchView_->searchBar())
        searchView_->setShowsCancelButton(true);
    return platform::ViewController::eventFilter(watched, event);
}

SearchView *OptionListSheet::searchView() const { return searchView_; }

void OptionListSheet::beginTypedSearch(const QString &text)
{
    searchActive = !text.isEmpty();
    if (searchActive)
        searchView_->setShowsCancelButton(true);
}

void OptionListSheet::cancelTapped()
{
    navigationItem()->setTitleView(nullptr);
    leaveSearch();
}

void OptionListSheet::leaveSearch()
{
    searchView_->setShowsCancelButton(false);
    searchView_->searchBar()->clearFocus();
    if (searchActive) {
        searchActive = false;
        reload();
    }
}

void OptionListSheet::fitRows()
{
    // An empty list has no height of its own, only the sheet's message and buttons.
    const int rows = table_->totalRows() > 0 ? table_->contentHeight() : 0;
    preferredContentSize_ = QSize(preferredContentSize_.width(), rows);
    const int shown = std::min(rows, look_.fitRowsUpTo);
    if (table_->minimumHeight() != shown || table_->maximumHeight() != shown)
        table_->setFixedHeight(shown);
}

void OptionListSheet::reload()
{
    if (!table_)
        return;
    table_->reloadData();
    if (look_.fitRowsUpTo > 0)
        fitRows();
    // The table's own selection follows the choice, so in multiple choice the next tap on a
    // ticked row unticks it.
    const int sections = numberOfSections(table_);
    for (int section = 0; section < sections; ++section) {
        const int rows = numberOfRows(table_, section);
        for (int row = 0; row < rows; ++row) {
            const platform::IndexPath indexPath{section, row};
            if (!isChosen(indexPath))
                continue;
            table_->selectRow(indexPath, true, platform::TableView::ScrollPosition::None);
            if (look_.choice == Choice::Single)
                return;
        }
    }
}

std::optional<platform::IndexPath> OptionListSheet::willSelectRow(platform::TableView *table,
                                                                  const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    // A row that stands for no choice leaves everything as it is.
    if (!choosable(indexPath))
        return std::nullopt;
    return indexPath;
}

std::optional<platform::IndexPath> OptionListSheet::willDeselectRow(platform::TableView *table,
                                                                    const platform::IndexPath &indexPath)
{
    if (look_.choice == Choice::Single)
        return platform::TableViewDelegate::willDeselectRow(table, indexPath);
    if (!choosable(indexPath))
        return std::nullopt;
    return indexPath;
}

void OptionListSheet::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (choosable(indexPath))
        choose(indexPath);
}

void OptionListSheet::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (look_.choice == Choice::Multiple && choosable(indexPath))
        unchoose(indexPath);
}
