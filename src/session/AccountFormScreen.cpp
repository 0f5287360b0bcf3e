/*
 * Carries what the account forms share: the stored user, fields that write into the form's values,
 * and a spinner that doubles as the sign of a running request. A form needs its stackView before
 * addField(), and addActivityIndicator() before failed() can run.
 */
#include "session/AccountFormScreen.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewBorder.h"
#include "session/CommonErrors.h"
#include "session/TextFieldsDesign.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"

#include <QLineEdit>

AccountFormScreen::AccountFormScreen(QObject *parent)
    : platform::ViewController(parent), errorsInCommon(new CommonErrors(this))
{
    newUser = CoreDataStack().fetchOrCreate<UserInfo>();
    // Common and the screen share one UserInfo object, so a change made through either shows in
    // both.
    common.entityInfo = newUser;
}

AccountFormScreen::~AccountFormScreen() = default;

// A missing user or address counts as not cloud.
bool AccountFormScreen::isCloud() const { return newUser && newUser->url && Common::isCloudSite(*newUser->url); }

void AccountFormScreen::clearEmail()
{
    emailValue.clear();
    if (emailTextField)
        emailTextField->textField->clear();
}

void AccountFormScreen::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    clearFields();
}

TextFieldsDesign *AccountFormScreen::addField(const QPixmap &icon, const QString &kind, const QString &placeholderKey,
                                              QString *value, const std::function<void()> &onReturn)
{
    auto *field = new TextFieldsDesign(icon, kind, Bundle::localized(placeholderKey),
                                       [value](const QString &text) { *value = text; }, view());
    connect(field, &TextFieldsDesign::editingDidEndOnExit, this, onReturn);
    platform::ViewBorder::setBorderColor(field->contentView, platform::NamedColors::color(QStringLiteral("MainColor")));
    stackView->addArrangedSubview(field);
    return field;
}

void AccountFormScreen::addActivityIndicator()
{
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
}

// False until the spinner has been made.
bool AccountFormScreen::isRequestRunning() const { return activityIndicatorView && activityIndicatorView->isAnimating(); }

void AccountFormScreen::failed(const HttpErrorHandler &error)
{
    // Stopped first, so isRequestRunning() no longer holds back another try.
    activityIndicatorView->stopAnimating();
    errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
}
