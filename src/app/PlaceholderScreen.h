#pragma once

#include <QString>

#include <functional>

#include "platform/ui/ViewController.h"

class QLabel;

// A screen that stands in for one that is still to come: it shows its title and, below, a
// line of data it was handed (a site address, a request key), read each time it appears.
class PlaceholderScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString &title, std::function<QString()> detail = {}, QObject *parent = nullptr);

    QString detailText() const;

protected:
    QWidget *loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QString heading_;
    std::function<QString()> detail_;
    QLabel *detailLabel_ = nullptr;
};
