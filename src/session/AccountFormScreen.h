#pragma once

#include "platform/ui/ViewController.h"
#include "session/LoginApi.h"
#include "site/Common.h"
#include "site/CookieStore.h"
#include "site/HttpErrorHandler.h"
#include "site/UserInfo.h"

#include <QString>

#include <functional>
#include <memory>

class CommonErrors;
class QPixmap;
class TextFieldsDesign;

namespace platform {
class ActivityIndicator;
class StackView;
} // namespace platform

// A screen that sends one of a customer's account forms to the stored site, the sign-up or
// the password recovery: its fields stacked in stackView, one request at a time while the
// spinner turns, a failure handed to the common errors, and empty fields at every
// appearance.
class AccountFormScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit AccountFormScreen(QObject *parent = nullptr);
    ~AccountFormScreen() override;

    platform::StackView *stackView = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    QString emailValue;
    CommonErrors *errorsInCommon = nullptr;
    TextFieldsDesign *emailTextField = nullptr;
    LoginApi requestApi;
    ::CookieStore cookies;
    std::shared_ptr<UserInfo> newUser;

    bool isCloud() const;
    void clearEmail();
    // What each appearance empties; the e-mail unless the form asks for more.
    virtual void clearFields() { clearEmail(); }

protected:
    void viewDidAppear(bool animated) override;

    // A field at the end of stackView that writes what is typed into value; Return in it
    // runs onReturn.
    TextFieldsDesign *addField(const QPixmap &icon, const QString &kind, const QString &placeholderKey, QString *value,
                               const std::function<void()> &onReturn);
    // The spinner over the fields, made once they are.
    void addActivityIndicator();
    // The request under way answers first: a second tap sends nothing.
    bool isRequestRunning() const;
    void failed(const HttpErrorHandler &error);
};
