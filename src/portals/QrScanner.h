#pragma once

#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;

// The request link a scanned QR code stands for: a request type of a portal of the
// signed-in site, with the values the code brings for the request's fields. It keeps the
// link's values for the request form and shows which portal and request type it names.
class QrScanner : public platform::ViewController {
    Q_OBJECT
public:
    explicit QrScanner(QObject *parent = nullptr);

    QString portalId;
    QString projectId;
    QString requestTypeId;
    std::optional<platform::Json> qrCodeURL;
    std::shared_ptr<UserInfo> entityInfo;
    std::shared_ptr<UserDetails> entityDetails;

protected:
    QWidget *loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QLabel *labelServiceDesk = nullptr;
    QLabel *labelRequestList = nullptr;
};
