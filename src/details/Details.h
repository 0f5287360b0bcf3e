#pragma once

#include <QString>

#include "platform/ui/ViewController.h"

class QLabel;

// The request details screen. For now it shows which request it was asked to open; it
// loads nothing yet.
class Details : public platform::ViewController {
    Q_OBJECT
public:
    explicit Details(QObject *parent = nullptr);

    QString issueKey;
    QString issueId;
    QString portalId;
    bool isComment = false;

protected:
    QWidget *loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QLabel *keyLabel_ = nullptr;
    QLabel *portalLabel_ = nullptr;
};
