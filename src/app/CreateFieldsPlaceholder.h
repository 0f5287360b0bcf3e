#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

class QLabel;

// Stands in for the create-request screen until the form arrives: it takes the values an
// opener hands a create screen and shows them under its title.
class CreateFieldsPlaceholder : public platform::ViewController {
    Q_OBJECT
    Q_PROPERTY(QString portalId MEMBER portalId)
    Q_PROPERTY(QString serviceDeskId MEMBER serviceDeskId)
    Q_PROPERTY(QString requestTypeId MEMBER requestTypeId)
public:
    explicit CreateFieldsPlaceholder(QObject *parent = nullptr);

    QString portalId;
    QString serviceDeskId;
    QString requestTypeId;

    QString detailText() const;

protected:
    QWidget *loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QLabel *heading_ = nullptr;
    QLabel *detail_ = nullptr;
};
