/*
 * Shows a list with an empty-state page attached. The constructor keeps the configuration, and
 * loadView makes the table and registers a callback that fills the page from it.
 */
#include "TourListScreen.h"

#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/TableView.h"
#include "session/CommonErrors.h"

#include <QVBoxLayout>

TourListScreen::TourListScreen(const QString &title, ConfigurationEmptyState config, QObject *parent)
    : platform::ViewController(parent), config_(std::move(config))
{
    setTitle(title);
}

QWidget *TourListScreen::loadView()
{
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    list = new platform::TableView(root);
    column->addWidget(list);
    // Set before the page is attached, because the callback reads config_ whenever it runs.
    config_.controller = this;
    platform::EmptyStatePage::attach(list, this, [this](platform::EmptyStatePage *page) {
        CommonErrors::configureEmptyStateView(page, config_, {}, this);
    });
    return root;
}
