#pragma once

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/core/Json.h"
#include "platform/core/MailComposer.h"
#include "platform/core/Promise.h"
#include "platform/ui/ViewController.h"
#include "site/HttpErrorHandler.h"
#include "session/CommonRestApi.h"
#include "session/LoginApi.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include <memory>
#include <optional>

class CommonErrors;
class TextFieldsDesign;
class QLabel;
class QPushButton;

namespace platform {
class ActivityIndicator;
class AlertAction;
}

// The first screen of a signed-out user: the address of a service-desk site, checked with
// three probes sent together (info, server info, the portal's "login" model). A site that
// answers is stored with its version and the portal's reset and sign-up settings, and the
// sign-in and sign-up container opens; the single-sign-on button skips the probes. A third
// button mails the log file to support.
//
// A bare host name that answers neither probe over https is tried over plain http only
// once the user has agreed to leave the secure connection. The site's answers never move
// the stored site to another scheme or host by themselves, and a link's site is named to
// the user before anything is sent to it.
class UrlValidationScreen : public platform::ViewController {
    Q_OBJECT
public:
    using Probes = platform::Promise<QList<platform::Settled<platform::Json, HttpErrorHandler>>, HttpErrorHandler>;

    explicit UrlValidationScreen(QObject *parent = nullptr);
    ~UrlValidationScreen() override;

    QWidget *backgroundLogoImage = nullptr;
    QLabel *logoURL = nullptr;
    QPushButton *sendLogfileButton = nullptr;
    QPushButton *loginButton = nullptr;
    QPushButton *singleSignOnButton = nullptr;
    QLabel *filledBackgroundImage = nullptr;
    QLabel *mainBackImage = nullptr;
    QWidget *urlTextFieldView = nullptr;
    QLabel *centeredLogoImage = nullptr;
    LoginApi requestApi;
    Common common;
    CommonRestApi modelApiFunc;
    QString urlValue;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    bool urlIsNotHttps = false;
    // True while the probes of one validation are out: "login" waits for their answer.
    bool isValidating() const { return validating_; }
    std::shared_ptr<UserInfo> newUser;
    CommonErrors *errorsInCommon = nullptr;
    // The desktop's mail program (tests point it elsewhere).
    platform::MailComposer mailComposer;
    QPointer<TextFieldsDesign> urlTextField;

    void basicLogin();
    void singleSignOn();
    void sendLogFileMail();
    // What one validation asked. Its answer is read against this record, never against the
    // field as it stands when the answer comes: the user may have typed another address by then.
    struct SiteQuestion {
        // Where the probes went.
        QString address;
        // The text the answer is judged by: the address given (a link's, the one the site
        // named, the plain-http one agreed to), else the address as typed.
        QString typed;
        // What the field showed when the probes left.
        QString shown;
    };
    void startValidation(const std::optional<QString> &url = std::nullopt);
    Probes siteProbes(const QString &address, const platform::Json &parameters);
    void handleValidationResults(const Common::ResolvedPairs &results, const SiteQuestion &asked);
    void setUpUrlTextField();
    void styleSendLogfileButton();

    // The address the log mail attaches: a copy of the log under the name the mail shows.
    QString logAttachmentPath() const;
    QString logMailSubject() const;

    static QString modelsLabel() { return QStringLiteral("URLValidation"); }
    static QString portalLoginPath() { return QStringLiteral("/servicedesk/customer/user/login?destination=portals"); }

signals:
    // An evaluation of the probes has ended (whatever it decided).
    void validationEvaluated();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    using AlertHandler = std::function<void(platform::AlertAction *)>;
    void alert(const QString &titleKey);
    // An address with a user-info part is refused, naming only the origin it leads to;
    // closed runs when the refusal is dismissed. False when address has none.
    bool refusedAsDisguised(const QString &address, const AlertHandler &closed = {});
    void askBeforeDowngrade(const QString &address, const AlertHandler &declined = {});
    // A link's site: asked about before anything is sent when it is plain http or not the
    // site last used.
    void offerLinkedSite(const QString &address);
    // The site answered from probed but names itself named, on another origin.
    void askAboutNamedSite(const QString &probed, const QString &named);
    void acceptSite(const QString &address);
    void presentNamed(const QString &identifier);
    // The push client's token into the preferences, as the site screen shows.
    void keepPushToken();

    CoreDataStack store_;

    void setValidating(bool validating);
    void endValidation();
    QString shownAddress() const;
    bool validating_ = false;
    // A link's site, offered when the screen first appears.
    QString pendingLinkedSite_;
};
