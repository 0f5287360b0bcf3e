/*
 * Turns the table's report of a displayed row into one request for more rows. The row goes through
 * rowShown(), which recognises the last one, to trigger(), which stops while loading_ is set or
 * hasMore_ is off. From then until endLoading() the spinner stands as the table's footer.
 */
#include "platform/ui/LoadMoreFooter.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/TableView.h"

#include <QBoxLayout>

namespace platform {

LoadMoreFooter::LoadMoreFooter(TableView *table) : QObject(table), table_(table)
{
    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("loadMoreFooter"));
    footer_->setFixedHeight(44);
    auto *box = new QHBoxLayout(footer_);
    box->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ActivityIndicator(footer_);
    spinner_->setCentred(false);
    spinner_->setIndicatorSize(28);
    box->addWidget(spinner_, 0, Qt::AlignCenter);
    if (!table) {
        delete footer_;
        footer_ = nullptr;
        return;
    }
    footer_->setParent(table->viewport());
    footer_->hide();
    connect(table, &TableView::rowWillDisplay, this,
            [this](const IndexPath &p) { rowShown(p.section, p.row); });
}

void LoadMoreFooter::rowShown(int section, int row)
{
    if (!table_)
        return;
    // Empty sections at the end are skipped: with 5, 3 and 0 rows the last row is row 2 of section
    // 1.
    int lastSection = table_->numberOfSections() - 1;
    while (lastSection >= 0 && table_->numberOfRows(lastSection) == 0)
        --lastSection;
    if (section == lastSection && row == table_->numberOfRows(section) - 1)
        trigger();
}

void LoadMoreFooter::trigger()
{
    if (!hasMore_ || loading_)
        return;
    // Loading starts before the signal, so an owner that calls endLoading() straight from its slot
    // ends up idle.
    beginLoading();
    emit loadMoreRequested();
}

void LoadMoreFooter::beginLoading()
{
    loading_ = true;
    if (!table_ || !footer_)
        return;
    spinner_->startAnimating();
    table_->setTableFooterView(footer_);
}

void LoadMoreFooter::endLoading()
{
    loading_ = false;
    if (!table_ || !footer_)
        return;
    spinner_->stopAnimating();
    // A different footer set in the meantime stays.
    if (table_->tableFooterView() == footer_)
        table_->setTableFooterView(nullptr);
}

} // namespace platform
