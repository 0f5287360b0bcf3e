#pragma once

#include "session/ConfigurationEmptyState.h"
#include "platform/ui/ViewController.h"

namespace platform {
class TableView;
}

// A list screen without rows that shows one empty-state page, as the list screens of the
// app configure it.
class TourListScreen : public platform::ViewController {
    Q_OBJECT
public:
    TourListScreen(const QString &title, ConfigurationEmptyState config, QObject *parent = nullptr);

    platform::TableView *list = nullptr;

protected:
    QWidget *loadView() override;

private:
    ConfigurationEmptyState config_;
};
