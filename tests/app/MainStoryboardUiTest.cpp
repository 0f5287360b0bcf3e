#include "ShellFixture.h"

#include "app/MainViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarController.h"
#include "session/LoginViewController.h"
#include "session/ResetPassword.h"
#include "session/SignUpLoginView.h"
#include "session/TextFieldsDesign.h"
#include "session/UrlValidationScreen.h"
#include "site/Branded.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
QString describe(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    return QStringLiteral("%1 \"%2\" (role %3, text \"%4\")")
        .arg(o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("?"),
             o ? o->objectName() : QString())
        .arg(int(iface->role()))
        .arg(iface->text(QAccessible::Value).left(30));
}

bool acts(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Every control of the accessibility tree a user can focus or press, without a role or a name.
void collectUnnamed(QAccessibleInterface *iface, QStringList &problems)
{
    if (!iface || iface->state().invisible)
        return;
    if (iface->state().focusable || acts(iface)) {
        const QAccessible::Role role = iface->role();
        const bool roleless = role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane
            || role == QAccessible::Grouping;
        if (roleless || iface->text(QAccessible::Name).trimmed().isEmpty())
            problems << describe(iface);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), problems);
}

QStringList unnamedControls(QWidget *window)
{
    QStringList problems;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), problems);
    return problems;
}

// What shows cut off: a text wider than its label or button, or a wrapping text taller
// than the room it was given, or anything reaching past the window's edge.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    const auto note = [&](QWidget *w, const QString &text, const QString &why) {
        cut << QStringLiteral("%1 \"%2\": %3").arg(w->objectName(), text.left(40), why);
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (auto *tab = qobject_cast<platform::TabBarButton *>(w)) {
            const int room = tab->width() - 2 * platform::TabBarButton::titleInset;
            if (QFontMetrics(tab->titleFont()).horizontalAdvance(tab->text()) > room)
                note(w, tab->text(), QStringLiteral("tab title elided"));
            continue;
        }
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            if (text.isEmpty())
                continue;
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height() + 1)
                    note(w, text, QStringLiteral("wrapped text taller than its label"));
            } else if (label->sizeHint().width() > label->width() + 1) {
                note(w, text, QStringLiteral("wider than its label"));
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            if (button->sizeHint().width() > button->width() + 1)
                note(w, text, QStringLiteral("wider than its button"));
        } else {
            continue;
        }
        if (inWindow.left() < 0 || inWindow.right() >= window->width())
            note(w, text, QStringLiteral("past the window's edge"));
    }
    return cut;
}
} // namespace

// The app as main() makes it, signed out, in a phone-sized window, against the fake site
// (which lets customers reset passwords and sign up).
class MainStoryboardUiTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        site.addUser("jane", "secret");
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
    }
    void TearDown() override
    {
        shell.quit();
        platform::Device::setIdiomOverride(std::nullopt);
        SiteTest::TearDown();
    }

    void launchIn(const QString &language)
    {
        shell.quit();
        // Each language starts signed out, as the last one's tour ended signed in.
        {
            CoreDataStack store;
            const auto user = store.fetchOrCreate<UserInfo>();
            user->isLoggedIn = false;
            store.saveContext();
        }
        CoreDataStack::closeAll();
        services->defaults().setString(QStringLiteral("languageSelected"), language);
        ASSERT_TRUE(shell.launch(services->defaults()));
        window()->resize(390, 844);
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        ASSERT_TRUE(siteScreen());
    }

    platform::Window *window() const { return shell.delegate->window(); }
    UrlValidationScreen *siteScreen() const { return qobject_cast<UrlValidationScreen *>(shell.root()); }
    SignUpLoginView *container() const { return qobject_cast<SignUpLoginView *>(shell.top()); }
    platform::AlertController *alert() const { return platform::AlertController::topAlert(window()); }

    // What a screen shows once it has settled.
    void settle() { QTest::qWait(30); }

    static void typeInto(TextFieldsDesign *field, const QString &value)
    {
        field->textField->setFocus(Qt::MouseFocusReason);
        field->textField->selectAll();
        QTest::keyClick(field->textField, Qt::Key_Delete);
        QTest::keyClicks(field->textField, value);
        field->textViewDidEndEditing();
    }

    void submitSite(const QString &address)
    {
        typeInto(siteScreen()->urlTextField, address);
        bool evaluated = false;
        QObject::connect(siteScreen(), &UrlValidationScreen::validationEvaluated, siteScreen(),
                         [&] { evaluated = true; }, Qt::SingleShotConnection);
        ASSERT_TRUE(UiDriver::click(siteScreen()->loginButton));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
        settle();
    }

    void answerAlert()
    {
        platform::AlertController *a = alert();
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->triggerAction(a->actions().first()));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != a; }));
    }

    // Walks the signed-out road and the tab bar, handing every stop to look with its name.
    void tour(const std::function<void(const QString &)> &look)
    {
        look(QStringLiteral("site screen"));
        submitSite(serverUrl().mid(QStringLiteral("http://").size()));
        ASSERT_TRUE(alert());
        look(QStringLiteral("plain-http question"));
        answerAlert();

        submitSite(serverUrl());
        ASSERT_TRUE(container());
        look(QStringLiteral("sign-in"));
        LoginViewController *signIn = container()->loginView();
        signIn->loginWithPassword();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != nullptr; }));
        look(QStringLiteral("sign-in failure"));
        answerAlert();
        ASSERT_TRUE(UiDriver::click(container()->loginSignupOption));
        settle();
        look(QStringLiteral("sign-up"));
        ASSERT_TRUE(UiDriver::click(container()->loginSignupOption));
        ASSERT_TRUE(UiDriver::click(signIn->forgetPasswordField));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return qobject_cast<ResetPassword *>(shell.top()) != nullptr; }));
        settle();
        look(QStringLiteral("password reset"));
        ASSERT_TRUE(UiDriver::click(qobject_cast<ResetPassword *>(shell.top())->backButton));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return container() != nullptr; }));

        typeInto(signIn->userNameTextField, QStringLiteral("jane"));
        typeInto(signIn->passwordTextField, QStringLiteral("secret"));
        ASSERT_TRUE(UiDriver::click(signIn->loginButton));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return qobject_cast<MainViewController *>(shell.root()) != nullptr; },
                                        15000));
        settle();
        look(QStringLiteral("tab bar"));
    }

    ShellFixture shell;
};

TEST_F(MainStoryboardUiTest, EveryControlOfEveryBuiltScreenHasARoleAndANameForAScreenReader)
{
    launchIn(QStringLiteral("en"));
    tour([&](const QString &stop) {
        const QStringList unnamed = unnamedControls(window());
        EXPECT_TRUE(unnamed.isEmpty()) << stop.toStdString() << ": " << unnamed.join(u'\n').toStdString();
    });

    // The controls the eye cannot tell apart from pictures and texts are what they do.
    auto *tabs = qobject_cast<MainViewController *>(shell.root());
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->tabBar()->count(); ++i) {
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(tabs->tabBar()->button(i));
        EXPECT_EQ(tab->role(), QAccessible::PageTab) << i;
        EXPECT_EQ(tab->state().selected, i == tabs->selectedIndex()) << i;
    }
}

TEST_F(MainStoryboardUiTest, TheSignInFormIsWorkedByKeyboardInItsVisualOrder)
{
    launchIn(QStringLiteral("en"));
    submitSite(serverUrl());
    ASSERT_TRUE(container());
    LoginViewController *signIn = container()->loginView();
    QAccessibleInterface *eye = QAccessible::queryAccessibleInterface(signIn->passwordTextField->imageField);
    EXPECT_EQ(eye->role(), QAccessible::Button);
    QAccessibleInterface *forgot = QAccessible::queryAccessibleInterface(signIn->forgetPasswordField);
    EXPECT_EQ(forgot->role(), QAccessible::Link);

    signIn->userNameTextField->textField->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> expected = {signIn->passwordTextField->textField, signIn->passwordTextField->imageField,
                                       signIn->loginButton, signIn->forgetPasswordField,
                                       container()->loginSignupOption};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next)
            << "expected " << next->objectName().toStdString() << ", got "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }

    // The keyboard reaches what a tap reaches.
    signIn->passwordTextField->imageField->setFocus(Qt::TabFocusReason);
    QTest::keyClick(signIn->passwordTextField->imageField, Qt::Key_Space);
    EXPECT_FALSE(signIn->passwordTextField->isMasked());
    signIn->forgetPasswordField->setFocus(Qt::TabFocusReason);
    QTest::keyClick(signIn->forgetPasswordField, Qt::Key_Return);
    EXPECT_TRUE(UiDriver::waitUntil([&] { return qobject_cast<ResetPassword *>(shell.top()) != nullptr; }));
}

TEST_F(MainStoryboardUiTest, InEveryLanguageEveryTextFitsAPhoneWidthOrWraps)
{
    const QStringList languages = Branded::supportedLanguageCodes();
    ASSERT_EQ(languages.size(), 11);
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        launchIn(language);
        tour([&](const QString &stop) {
            EXPECT_EQ(window()->width(), 390) << stop.toStdString() << ": the screen asks for more than a phone's width";
            const QStringList cut = cutTexts(window());
            EXPECT_TRUE(cut.isEmpty()) << stop.toStdString() << ":\n" << cut.join(u'\n').toStdString();
        });
    }
}
