#pragma once

#include "form/engine/FieldRecordList.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

// The form's rows on a phone-wide list beside a shown window, whose root presents the
// pickers and alerts the rows open. Mixed into a fixture, whatever site it runs against.
class FormListWindow {
protected:
    void showFormList()
    {
        window = std::make_unique<platform::Window>();
        window->setRootViewController(new platform::ViewController);
        window->makeKeyAndVisible();
        table = new platform::TableView;
        table->resize(platform::Window::defaultWidth, 700);
        records.setTableView(table);
        table->show();
    }

    // The rows go before their list, and the list before the window.
    void closeFormList()
    {
        records.clear();
        delete table;
        window.reset();
    }

    std::unique_ptr<platform::Window> window;
    platform::TableView *table = nullptr;
    FieldRecordList records;
};
