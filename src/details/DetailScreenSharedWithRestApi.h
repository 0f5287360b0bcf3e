#pragma once

#include "site/DetailDataHolder.h"
#include "site/RestApi.h"

#include <QObject>
#include <QString>

#include <functional>

class CommonErrors;

namespace platform {
class ViewController;
}

// Takes one participant or organisation off a request. A failure is logged, shown as an
// alert on the presenting screen and reported as false; the completion runs once, and
// never after this client is gone.
class DetailScreenSharedWithRestApi : public QObject, public RestApi {
    Q_OBJECT
public:
    explicit DetailScreenSharedWithRestApi(QObject *parent = nullptr);

    CommonErrors *errorsCommon = nullptr;

    void removeSharedWith(platform::ViewController *presenter, const QString &issueKey, const DetailDataHolder &item,
                          bool isOrganisation, std::function<void(bool)> completion);
};
