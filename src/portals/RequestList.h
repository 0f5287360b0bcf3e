#pragma once

#include "platform/ui/ViewController.h"

class QLabel;

// The request types of one portal. For now it shows the portal it was opened for; the
// list of request types by group takes its place.
class RequestList : public platform::ViewController {
    Q_OBJECT
public:
    explicit RequestList(QObject *parent = nullptr);

    QString portalId;

    QString shownText() const;

protected:
    QWidget *loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QLabel *label_ = nullptr;
};
