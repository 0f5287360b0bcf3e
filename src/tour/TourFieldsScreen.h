#pragma once

#include "form/engine/FieldRecordList.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"

#include <QString>

namespace platform {
class TableView;
}

// Form rows in a list, as the create screen shows them; for the tour, to show the field
// rows in their states without loading a whole form.
class TourFieldsScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit TourFieldsScreen(const QString &title, QObject *parent = nullptr);

    // A new list titled title on its own navigation stack, presented over presenter with its
    // view loaded; the stop dismisses navigationController() when it is done.
    static TourFieldsScreen *presentOver(platform::ViewController *presenter, const QString &title);
    // A field definition as the site sends it.
    static platform::Json field(const char *json) { return platform::Json::parse(QByteArray(json)); }

    FieldRecordList &records() { return records_; }
    platform::TableView *table() const { return table_; }

protected:
    QWidget *loadView() override;

private:
    FieldRecordList records_;
    platform::TableView *table_ = nullptr;
};
