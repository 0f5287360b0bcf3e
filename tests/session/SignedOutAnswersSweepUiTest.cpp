#include "SignedOutRoad.h"

#include "UrlText.h"
#include "app/MainViewController.h"
#include "app/PlaceholderScreen.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/Origin.h"
#include "platform/core/UserDefaults.h"
#include "session/ReloginCredentials.h"
#include "session/ResetPassword.h"
#include "session/SignUpViewController.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// Every screen a signed-out user meets sends what its fields hold, and the user may change a
// field while the answer travels. Whatever the answer, what is kept, what is shown and what
// goes out next name the values that were sent; a value typed since goes out only on the
// user's next press.

using testsite::Reply;

namespace {

enum class Screen { Site, SignIn, TwoStep, CloudSignUpStep, SignUp, Reset };
enum class Kind { Server, Cloud };
enum class Field { Address, UserName, Email, FullName, Password };
// How the edit ends: still under way in the field, the field left for the next one, or Return.
enum class Edit { Typed, Left, Return };
// OtherAddress: the site names another address; OtherAddressFollowed: the probes of that
// address travel, once chosen. PlainHttp: the probes over https travel; PlainHttpAgreed: those
// over http, once agreed to.
enum class Answer { Ok, Refused, OtherAddress, OtherAddressFollowed, PlainHttp, PlainHttpAgreed, SignUpOffered, IdentityService };

struct Row {
    std::string name;
    Screen screen;
    Kind kind;
    Field field;
    Edit edit;
    Answer answer;
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

std::shared_ptr<UserInfo> signedOutAnswersRecord() { return CoreDataStack().fetchOrCreate<UserInfo>(); }

// A host that takes connections and says nothing until let go, when it hangs up: probes over
// https that travel as long as a test needs, then come back empty.
class SignedOutAnswersSilentHost : public QObject {
public:
    SignedOutAnswersSilentHost()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                held_.append(socket);
        });
    }
    ~SignedOutAnswersSilentHost() override { release(); }
    int port() const { return server_.serverPort(); }
    int heldConnections() const { return int(held_.size()); }
    void release()
    {
        server_.close();
        for (QTcpSocket *socket : std::exchange(held_, {})) {
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    QTcpServer server_;
    QList<QTcpSocket *> held_;
};

std::vector<Row> signedOutAnswersRows()
{
    std::vector<Row> rows;
    const auto add = [&rows](const std::string &name, Screen screen, Kind kind, Field field, Edit edit, Answer answer) {
        rows.push_back({name, screen, kind, field, edit, answer});
    };
    const std::vector<std::pair<Edit, const char *>> allEdits = {{Edit::Typed, "Typed"}, {Edit::Left, "Left"}, {Edit::Return, "Return"}};
    // The site and two-step screens read their field as it shows when the answer comes; the
    // others take a field's text only once its edit ends, so an edit still under way reaches
    // them never and only ended edits are walked there.
    const std::vector<std::pair<Edit, const char *>> committed = {{Edit::Left, "Left"}, {Edit::Return, "Return"}};
    const std::vector<std::pair<Kind, const char *>> kinds = {{Kind::Server, "Server"}, {Kind::Cloud, "Cloud"}};
    const std::vector<std::pair<Answer, const char *>> okOrRefused = {{Answer::Ok, "Ok"}, {Answer::Refused, "Refused"}};

    for (const auto &[kind, kindName] : kinds)
        for (const auto &[answer, answerName] : std::vector<std::pair<Answer, const char *>>{
                 {Answer::Ok, "Ok"}, {Answer::Refused, "Refused"}, {Answer::OtherAddress, "OtherAddress"},
                 {Answer::OtherAddressFollowed, "OtherAddressFollowed"}, {Answer::PlainHttp, "PlainHttp"},
                 {Answer::PlainHttpAgreed, "PlainHttpAgreed"}})
            for (const auto &[edit, editName] : allEdits)
                add(std::string("Site") + kindName + "_Address_" + editName + "_" + answerName, Screen::Site, kind,
                    Field::Address, edit, answer);

    for (const auto &[kind, kindName] : kinds) {
        const std::vector<std::pair<Field, const char *>> fields = {
            kind == Kind::Server ? std::pair{Field::UserName, "UserName"} : std::pair{Field::Email, "Email"},
            {Field::Password, "Password"}};
        for (const auto &[field, fieldName] : fields)
            for (const auto &[answer, answerName] : okOrRefused)
                for (const auto &[edit, editName] : committed)
                    add(std::string("SignIn") + kindName + "_" + fieldName + "_" + editName + "_" + answerName,
                        Screen::SignIn, kind, field, edit, answer);
    }

    for (const auto &[answer, answerName] : std::vector<std::pair<Answer, const char *>>{
             {Answer::Ok, "Ok"}, {Answer::Refused, "Refused"}, {Answer::SignUpOffered, "SignUpOffered"},
             {Answer::IdentityService, "IdentityService"}})
        for (const auto &[edit, editName] : allEdits)
            add(std::string("TwoStepCloud_Email_") + editName + "_" + answerName, Screen::TwoStep, Kind::Cloud,
                Field::Email, edit, answer);

    for (const auto &[answer, answerName] : okOrRefused)
        for (const auto &[edit, editName] : committed)
            add(std::string("SignUpStepCloud_Email_") + editName + "_" + answerName, Screen::CloudSignUpStep,
                Kind::Cloud, Field::Email, edit, answer);

    for (const auto &[field, fieldName] : std::vector<std::pair<Field, const char *>>{
             {Field::Email, "Email"}, {Field::FullName, "FullName"}, {Field::Password, "Password"}})
        for (const auto &[answer, answerName] : okOrRefused)
            for (const auto &[edit, editName] : committed)
                add(std::string("SignUpServer_") + fieldName + "_" + editName + "_" + answerName, Screen::SignUp,
                    Kind::Server, field, edit, answer);
    for (const auto &[answer, answerName] : okOrRefused)
        for (const auto &[edit, editName] : committed)
            add(std::string("SignUpCloud_Email_") + editName + "_" + answerName, Screen::SignUp, Kind::Cloud,
                Field::Email, edit, answer);

    for (const auto &[kind, kindName] : kinds)
        for (const auto &[answer, answerName] : okOrRefused)
            for (const auto &[edit, editName] : committed)
                add(std::string("Reset") + kindName + (kind == Kind::Server ? "_UserName_" : "_Email_") + editName + "_"
                        + answerName,
                    Screen::Reset, kind, kind == Kind::Server ? Field::UserName : Field::Email, edit, answer);
    return rows;
}

const char *const kServerUser = "jane";
const char *const kServerPassword = "s3cret-Pw";
const char *const kCloudUser = "jane@example.com";
const char *const kCloudPassword = "cloud-Pw";
// A second account on the cloud site: the address a user corrects the field to.
const char *const kCloudOther = "john@example.com";

QString signedOutAnswersText(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

std::string signedOutAnswersFormValue(const std::string &body, const char *name)
{
    for (const auto &[key, value] : testsite::UrlText::formFields(body))
        if (key == name)
            return value;
    return "<none>";
}

std::string signedOutAnswersJsonValue(const std::string &body, const char *name)
{
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    return json.is_object() && json.contains(name) && json[name].is_string() ? json[name].get<std::string>() : "<none>";
}

} // namespace

class SignedOutAnswersSweep : public SignedOutRoad, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        SignedOutRoad::SetUp();
        site.addUser(kServerUser, kServerPassword);
        ASSERT_GT(other.start(0), 0);
    }
    void TearDown() override
    {
        other.stop();
        SignedOutRoad::TearDown();
    }

    QString otherUrl() const { return toQString(other.url()); }
    testsite::FakeSite &siteOf(Kind kind) { return kind == Kind::Server ? site : cloudSite(); }
    QString addressOf(Kind kind) { return kind == Kind::Server ? serverUrl() : cloudUrl(); }

    // Types over the field as a user does and ends the edit as the row says.
    static void edit(TextFieldsDesign *field, const QString &value, Edit how)
    {
        ASSERT_TRUE(field);
        typeInto(field, value);
        if (how == Edit::Left) {
            QTest::keyClick(field->textField, Qt::Key_Tab);
            ASSERT_FALSE(field->textField->hasFocus()) << "the field was left";
        } else if (how == Edit::Return) {
            QTest::keyClick(field->textField, Qt::Key_Return);
        }
    }

    void waitHeld(testsite::FakeSite &on, const char *method, const char *path)
    {
        ASSERT_TRUE(UiDriver::waitUntil([&] { return on.heldAnswers(method, path) == 1; }, 10000))
            << "the answer travels while the field is edited";
    }

    std::optional<QString> keptPassword(const QString &account)
    {
        if (!services->keychain().contains(ReloginCredentials::keychainService(), account))
            return std::nullopt;
        QObject context;
        std::optional<QString> kept;
        services->keychain()
            .readPassword(ReloginCredentials::keychainService(), account)
            .done(&context, [&](const QString &password) { kept = password; });
        UiDriver::waitUntil([&] { return kept.has_value(); });
        return kept;
    }

    QString shownAlert() const { return alert() ? alert()->alertTitle() + u'\n' + alert()->message() : QString(); }

    void openSignIn(Kind kind)
    {
        submitSite(addressOf(kind));
        ASSERT_TRUE(signIn()) << UiDriver::visibleTexts(window()).join(u'|').toStdString();
    }

    // On a cloud site: the e-mail asked about, answered with the password step.
    void toPasswordStep(const QString &email)
    {
        LoginViewController *screen = signIn();
        typeInto(screen->userNameTextField, email);
        ASSERT_TRUE(UiDriver::click(screen->loginButton));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->passwordTextField && screen->loginButton->text() == text("login"); }));
    }

    void walkSite(const Row &row);
    void walkSignIn(const Row &row);
    void walkTwoStep(const Row &row);
    void walkCloudSignUpStep(const Row &row);
    void walkSignUp(const Row &row);
    void walkReset(const Row &row);

    // Another site, where the user corrects the address to.
    testsite::FakeSite other;
};

// The site screen: an answer about one address never stores, asks about or opens another;
// while the field holds another address the answer is left, and the next press asks about
// the address the field holds.
void SignedOutAnswersSweep::walkSite(const Row &row)
{
    UrlValidationScreen *screen = siteScreen();
    testsite::FakeSite &asked = siteOf(row.kind);
    QString typed = addressOf(row.kind);
    QString corrected = otherUrl();
    std::optional<SignedOutAnswersSilentHost> silent;
    // Where the site says it lives, when it names a site that answers.
    testsite::FakeSite named;
    testsite::FakeSite *held = &asked;
    switch (row.answer) {
    case Answer::Refused:
        asked.script("GET", "/rest/servicedeskapi/info", Reply::json(R"({"errorMessage":"Not found"})", 404));
        break;
    case Answer::OtherAddress:
        if (row.kind == Kind::Server)
            asked.script("GET", "/rest/servicedeskapi/info",
                         Reply::json(R"({"version":"5.1.0","_links":{"self":"https://elsewhere.example.com/rest/servicedeskapi/info"}})"));
        else
            asked.script("GET", "/rest/api/2/serverInfo", Reply::json(R"({"baseUrl":"https://other.localhost"})"));
        break;
    case Answer::OtherAddressFollowed: {
        EXPECT_GT(named.start(0), 0);
        const std::string self = named.url("localhost") + "/rest/servicedeskapi/info";
        asked.script("GET", "/rest/servicedeskapi/info", Reply::json(R"({"version":"5.1.0","_links":{"self":")" + self + R"("}})"));
        if (row.kind == Kind::Cloud)
            asked.script("GET", "/rest/api/2/serverInfo", Reply::json(R"({"baseUrl":")" + named.url("localhost") + R"("})"));
        held = &named;
        break;
    }
    case Answer::PlainHttp:
        // A bare host that says nothing over https.
        silent.emplace();
        typed = QString::fromLatin1(row.kind == Kind::Server ? "127.0.0.1" : cloudhost::kHost) + u':'
                + QString::number(silent->port());
        corrected = QStringLiteral("127.0.0.1:") + QString::number(other.port());
        break;
    case Answer::PlainHttpAgreed:
        // A bare host that answers over http only, with the user's consent.
        typed = QString::fromLatin1(row.kind == Kind::Server ? "127.0.0.1" : cloudhost::kHost) + u':'
                + QString::number(asked.port());
        corrected = QStringLiteral("127.0.0.1:") + QString::number(other.port());
        break;
    default:
        break;
    }
    if (!silent)
        held->hold("GET", "/rest/servicedeskapi/info");
    const QString storedBefore = services->defaults().stringValue(QStringLiteral("DefaultURL"));

    typeInto(screen->urlTextField, typed);
    bool evaluated = false;
    QObject firstScope;
    QObject::connect(screen, &UrlValidationScreen::validationEvaluated, &firstScope, [&] { evaluated = true; });
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    if (row.answer == Answer::PlainHttpAgreed) {
        ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
        ASSERT_EQ(alertTitle(), text("insecureSiteTitle"));
        answerAlert(text("continueInsecure"));
        evaluated = false;
    } else if (row.answer == Answer::OtherAddressFollowed) {
        ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
        ASSERT_EQ(alertTitle(), text("siteNamesOtherAddressTitle"));
        answerAlert(text("useSiteAddress"));
        evaluated = false;
    }
    if (silent)
        ASSERT_TRUE(UiDriver::waitUntil([&] { return silent->heldConnections() > 0; }, 10000));
    else
        waitHeld(*held, "GET", "/rest/servicedeskapi/info");
    edit(screen->urlTextField, corrected, row.edit);
    if (silent)
        silent->release();
    else
        held->release("GET", "/rest/servicedeskapi/info");
    ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));

    EXPECT_FALSE(alert()) << shownAlert().toStdString();
    EXPECT_FALSE(container()) << "no sign-in opens while the field holds another address";
    EXPECT_EQ(signedOutAnswersRecord()->url.value_or(QString()), QString());
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), storedBefore);
    EXPECT_TRUE(other.requestsTo("/rest/servicedeskapi/info").empty()) << "nothing went to the corrected address yet";
    EXPECT_EQ(screen->urlTextField->textField->text(), corrected);
    if (alert())
        answerAlert(text("cancel"));
    closeContainer();

    // The next press asks about what the field holds.
    bool again = false;
    QObject secondScope;
    QObject::connect(screen, &UrlValidationScreen::validationEvaluated, &secondScope, [&] { again = true; });
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return again; }, 15000));
    if (row.answer == Answer::PlainHttp || row.answer == Answer::PlainHttpAgreed) {
        ASSERT_EQ(alertTitle(), text("insecureSiteTitle")) << "the consent was for the address asked only";
        // The question ends on the origin it is about.
        EXPECT_TRUE(alert()->message().endsWith(u'\n' + platform::Origin(QStringLiteral("http://") + corrected).toString()))
            << alert()->message().toStdString();
        return;
    }
    EXPECT_FALSE(alert()) << shownAlert().toStdString();
    EXPECT_TRUE(container());
    EXPECT_EQ(other.requestsTo("/rest/servicedeskapi/info").size(), 1u);
    EXPECT_EQ(signedOutAnswersRecord()->url, corrected);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), corrected);
}

// The sign-in keeps what it sent; a refusal leaves the edited fields to the next press.
void SignedOutAnswersSweep::walkSignIn(const Row &row)
{
    const bool server = row.kind == Kind::Server;
    testsite::FakeSite &asked = siteOf(row.kind);
    const QString user = QString::fromLatin1(server ? kServerUser : kCloudUser);
    const QString password = row.answer == Answer::Ok ? QString::fromLatin1(server ? kServerPassword : kCloudPassword)
                                                      : QStringLiteral("wrong-Pw");
    if (!server)
        asked.addUser(kCloudUser, kCloudPassword);
    openSignIn(row.kind);
    LoginViewController *screen = signIn();
    if (server)
        typeInto(screen->userNameTextField, user);
    else
        toPasswordStep(user);
    typeInto(screen->passwordTextField, password);
    asked.hold("POST", "/servicedesk/customer/user/login");
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    waitHeld(asked, "POST", "/servicedesk/customer/user/login");

    const bool passwordEdited = row.field == Field::Password;
    const QString later = passwordEdited ? QStringLiteral("half-typed")
                                         : QString::fromLatin1(server ? "someone.else" : "someone.else@example.com");
    edit(passwordEdited ? screen->passwordTextField.data() : screen->userNameTextField.data(), later, row.edit);
    asked.release("POST", "/servicedesk/customer/user/login");

    const QString account = ReloginCredentials::accountFor(addressOf(row.kind), user);
    const QString laterAccount = ReloginCredentials::accountFor(addressOf(row.kind), later);
    if (row.answer == Answer::Ok) {
        ASSERT_TRUE(UiDriver::waitUntil([&] { return shell.tabs(); }, 15000)) << shownAlert().toStdString();
        EXPECT_EQ(signedOutAnswersRecord()->userName, user);
        EXPECT_EQ(services->defaults().stringValue(ReloginCredentials::userNameKey()), user);
        EXPECT_EQ(keptPassword(account), password);
        EXPECT_FALSE(services->keychain().contains(ReloginCredentials::keychainService(), laterAccount));
        return;
    }
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 15000));
    // A cloud site words its own refusal.
    if (server)
        EXPECT_EQ(alertTitle(), text("unAuthorized")) << shownAlert().toStdString();
    EXPECT_FALSE(shell.tabs());
    EXPECT_EQ(services->keychain().itemCount(), 0);
    EXPECT_FALSE(signedOutAnswersRecord()->isLoggedIn);
    answerAlert(text("ok"));

    // The next press sends what the fields hold now.
    if (!server && !passwordEdited) {
        ASSERT_EQ(screen->loginButton->text(), text("next")) << "another address is asked about anew";
        ASSERT_TRUE(UiDriver::click(screen->loginButton));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->loginButton->isEnabled(); }));
        const auto asks = asked.requestsTo("/rest/servicedesk/customer-management/1/twosteplogin/action");
        ASSERT_FALSE(asks.empty());
        EXPECT_EQ(signedOutAnswersJsonValue(asks.back().body, "email"), later.toStdString());
        return;
    }
    const size_t sent = asked.requestsTo("/servicedesk/customer/user/login").size();
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return asked.requestsTo("/servicedesk/customer/user/login").size() > sent; }));
    const auto last = asked.requestsTo("/servicedesk/customer/user/login").back();
    EXPECT_EQ(signedOutAnswersFormValue(last.body, passwordEdited ? "os_password" : "os_username"), later.toStdString());
}

// The two-step answer is about the address asked: while the field holds another, no step,
// sign-up or identity service follows from it, and the next press asks about the field.
void SignedOutAnswersSweep::walkTwoStep(const Row &row)
{
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser(kCloudUser, kCloudPassword);
    cloud.addUser(kCloudOther, "john-Pw");
    services->settings().set(QStringLiteral("identityServiceURL"), QStringLiteral("https://id.example.com"));
    const char *path = "/rest/servicedesk/customer-management/1/twosteplogin/action";
    QString askedEmail = QString::fromLatin1(kCloudUser);
    if (row.answer == Answer::SignUpOffered)
        askedEmail = QStringLiteral("new.customer@example.com");
    else if (row.answer == Answer::IdentityService)
        askedEmail = QStringLiteral("someone@sso.example.com");
    else if (row.answer == Answer::Refused)
        cloud.script("POST", path, Reply::json(R"({"errorMessage":"Not allowed."})", 400), 1);
    openSignIn(Kind::Cloud);
    LoginViewController *screen = signIn();
    typeInto(screen->userNameTextField, askedEmail);
    cloud.hold("POST", path);
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    waitHeld(cloud, "POST", path);
    edit(screen->userNameTextField, QString::fromLatin1(kCloudOther), row.edit);
    cloud.release("POST", path);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->loginButton->isEnabled(); }, 10000));
    QTest::qWait(50);

    EXPECT_EQ(screen->loginButton->text(), text("next")) << "no step follows for the address now in the field";
    EXPECT_FALSE(screen->passwordTextField);
    EXPECT_FALSE(alert()) << shownAlert().toStdString();
    EXPECT_FALSE(qobject_cast<PlaceholderScreen *>(shell.top())) << "no single sign-on";
    EXPECT_FALSE(signedOutAnswersRecord()->isSSO);
    EXPECT_EQ(signedOutAnswersRecord()->sSOLoginURL.value_or(QString()), QString());
    EXPECT_EQ(cloud.requestsTo(path).size(), 1u);
    if (alert())
        answerAlert(text("ok"));
    if (qobject_cast<PlaceholderScreen *>(shell.top()))
        return;

    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->passwordTextField && screen->loginButton->text() == text("login"); }))
        << screen->loginButton->text().toStdString();
    const auto asks = cloud.requestsTo(path);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(signedOutAnswersJsonValue(asks.back().body, "email"), kCloudOther);
}

// The cloud sign-up step: the confirmation names the address the sign-up went for.
void SignedOutAnswersSweep::walkCloudSignUpStep(const Row &row)
{
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser(kCloudOther, "john-Pw");
    const char *path = "/rest/servicedesk/1/customer/pages/user/signup";
    const QString email = QStringLiteral("fresh@example.com");
    openSignIn(Kind::Cloud);
    LoginViewController *screen = signIn();
    typeInto(screen->userNameTextField, email);
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->loginButton->text() == text("signUp"); }));
    if (row.answer == Answer::Refused)
        cloud.script("POST", path, Reply::json(R"({"errors":[{"field":"email","errorMessage":"Not allowed."}]})", 400));
    cloud.hold("POST", path);
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    waitHeld(cloud, "POST", path);
    edit(screen->userNameTextField, QString::fromLatin1(kCloudOther), row.edit);
    cloud.release("POST", path);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 10000));
    const QString shown = shownAlert();
    if (row.answer == Answer::Ok) {
        EXPECT_TRUE(shown.contains(text("signUpEmailSent") + u' ' + email)) << shown.toStdString();
    } else {
        EXPECT_TRUE(shown.contains(QStringLiteral("Not allowed."))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(text("signUpEmailSent"))) << shown.toStdString();
    }
    EXPECT_FALSE(shown.contains(QString::fromLatin1(kCloudOther))) << shown.toStdString();
    answerAlert(text("ok"));

    ASSERT_EQ(screen->loginButton->text(), text("next")) << "another address is asked about anew";
    ASSERT_TRUE(UiDriver::click(screen->loginButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->loginButton->text() == text("login"); }));
    EXPECT_EQ(cloud.requestsTo(path).size(), 1u);
    const auto asks = cloud.requestsTo("/rest/servicedesk/customer-management/1/twosteplogin/action");
    ASSERT_FALSE(asks.empty());
    EXPECT_EQ(signedOutAnswersJsonValue(asks.back().body, "email"), kCloudOther);
}

// The sign-up screen: the account made is the one signed in with and kept; a refusal leaves
// the edited fields to the next press.
void SignedOutAnswersSweep::walkSignUp(const Row &row)
{
    const bool server = row.kind == Kind::Server;
    testsite::FakeSite &asked = siteOf(row.kind);
    const char *path = server ? "/servicedesk/customer/user/signup" : "/rest/servicedesk/1/customer/pages/user/signup";
    openSignIn(row.kind);
    ASSERT_TRUE(UiDriver::click(container()->loginSignupOption));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return container()->mode() == SignUpLoginView::Mode::SignUp; }));
    auto *screen = qobject_cast<SignUpViewController *>(container()->signUpView());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->isAppeared(); }));

    const QString email = QStringLiteral("new.person@example.com");
    const QString fullName = QStringLiteral("New Person");
    const QString password = QStringLiteral("first-Pw1");
    typeInto(screen->emailTextField, email);
    if (server) {
        typeInto(screen->userNameTextField, fullName);
        typeInto(screen->passwordTextField, password);
    }
    if (row.answer == Answer::Refused)
        asked.script("POST", path,
                     Reply::json(R"({"errors":[{"field":"email","errorMessage":"Not allowed here."}]})", 400), 1);
    asked.hold("POST", path);
    ASSERT_TRUE(UiDriver::click(screen->signUpButton));
    waitHeld(asked, "POST", path);

    TextFieldsDesign *edited = screen->emailTextField;
    QString later = QStringLiteral("other.person@example.com");
    const char *sentKey = "email";
    if (row.field == Field::FullName) {
        edited = screen->userNameTextField;
        later = QStringLiteral("Other Name");
        sentKey = "fullname";
    } else if (row.field == Field::Password) {
        edited = screen->passwordTextField;
        later = QStringLiteral("second-Pw2");
        sentKey = "password";
    }
    edit(edited, later, row.edit);
    asked.release("POST", path);

    if (row.answer == Answer::Ok && server) {
        ASSERT_TRUE(UiDriver::waitUntil([&] { return shell.tabs(); }, 15000)) << shownAlert().toStdString();
        EXPECT_TRUE(site.checkPassword(email.toStdString(), password.toStdString()));
        const auto logins = site.requestsTo("/servicedesk/customer/user/login");
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(signedOutAnswersFormValue(logins.front().body, "os_username"), email.toStdString());
        EXPECT_EQ(signedOutAnswersFormValue(logins.front().body, "os_password"), password.toStdString());
        EXPECT_EQ(keptPassword(ReloginCredentials::accountFor(serverUrl(), email)), password);
        EXPECT_EQ(services->defaults().stringValue(ReloginCredentials::userNameKey()), email);
        EXPECT_EQ(signedOutAnswersRecord()->userName, fullName);
        EXPECT_FALSE(services->keychain().contains(ReloginCredentials::keychainService(),
                                                   ReloginCredentials::accountFor(serverUrl(), later)));
        return;
    }
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 15000));
    const QString shown = shownAlert();
    if (row.answer == Answer::Ok) {
        EXPECT_TRUE(shown.contains(text("signUpEmailSent") + u' ' + email)) << shown.toStdString();
    } else {
        EXPECT_TRUE(shown.contains(QStringLiteral("Not allowed here."))) << shown.toStdString();
        EXPECT_TRUE(asked.requestsTo("/servicedesk/customer/user/login").empty()) << "no sign-in after a refusal";
    }
    EXPECT_FALSE(shown.contains(later)) << shown.toStdString();
    EXPECT_EQ(services->keychain().itemCount(), 0);
    answerAlert(text("ok"));

    const size_t sent = asked.requestsTo(path).size();
    ASSERT_TRUE(UiDriver::click(screen->signUpButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return asked.requestsTo(path).size() > sent; }));
    EXPECT_EQ(signedOutAnswersJsonValue(asked.requestsTo(path).back().body, sentKey), later.toStdString());
}

// The password reset: its confirmation names what it was asked for.
void SignedOutAnswersSweep::walkReset(const Row &row)
{
    const bool server = row.kind == Kind::Server;
    testsite::FakeSite &asked = siteOf(row.kind);
    const char *path = server ? "/servicedesk/customer/user/forgotpassword" : "/rest/resetpassword";
    QString name = QString::fromLatin1(server ? kServerUser : kCloudUser);
    const QString later = QString::fromLatin1(server ? "someone.else" : kCloudOther);
    if (!server) {
        asked.addUser(kCloudUser, kCloudPassword);
        asked.addUser(kCloudOther, "john-Pw");
        services->settings().set(QStringLiteral("identityServiceURL"), cloudUrl());
        if (row.answer == Answer::Refused)
            name = QStringLiteral("unknown@example.com");
    } else if (row.answer == Answer::Refused) {
        asked.script("POST", path, Reply::json(R"({"errors":[{"field":"username","errorMessage":"Not allowed here."}]})", 400), 1);
    }
    openSignIn(row.kind);
    ASSERT_TRUE(UiDriver::click(signIn()->forgetPasswordField));
    ResetPassword *screen = nullptr;
    ASSERT_TRUE(UiDriver::waitUntil([&] {
        screen = qobject_cast<ResetPassword *>(shell.top());
        return screen && screen->isAppeared();
    }));
    typeInto(screen->emailTextField, name);
    asked.hold("POST", path);
    ASSERT_TRUE(UiDriver::click(screen->resetButton));
    waitHeld(asked, "POST", path);
    edit(screen->emailTextField, later, row.edit);
    asked.release("POST", path);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 10000));
    const QString shown = shownAlert();
    if (server)
        EXPECT_TRUE(shown.contains(row.answer == Answer::Ok ? text("recoveryLinkSentServer") : QStringLiteral("Not allowed here.")))
            << shown.toStdString();
    else if (row.answer == Answer::Ok)
        EXPECT_TRUE(shown.contains(text("recoveryLinkSent") + u' ' + name)) << shown.toStdString();
    else
        EXPECT_TRUE(shown.contains(text("recoveryLinkNotSent"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(later)) << shown.toStdString();
    answerAlert(text("ok"));

    const auto sentBefore = asked.requestsTo(path);
    ASSERT_EQ(sentBefore.size(), 1u);
    EXPECT_EQ(signedOutAnswersJsonValue(sentBefore.front().body, server ? "username" : "email"), name.toStdString());
    ASSERT_TRUE(UiDriver::click(screen->resetButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return asked.requestsTo(path).size() > 1; }));
    EXPECT_EQ(signedOutAnswersJsonValue(asked.requestsTo(path).back().body, server ? "username" : "email"),
              later.toStdString());
}

TEST_P(SignedOutAnswersSweep, WhatIsKeptShownAndSentNextNamesWhatWasAsked)
{
    const Row &row = GetParam();
    switch (row.screen) {
    case Screen::Site: walkSite(row); break;
    case Screen::SignIn: walkSignIn(row); break;
    case Screen::TwoStep: walkTwoStep(row); break;
    case Screen::CloudSignUpStep: walkCloudSignUpStep(row); break;
    case Screen::SignUp: walkSignUp(row); break;
    case Screen::Reset: walkReset(row); break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreenBeforeSignIn, SignedOutAnswersSweep, ::testing::ValuesIn(signedOutAnswersRows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return info.param.name; });
