#include "session/SignUpLoginView.h"

#include "site/Bundle.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/ScreenRegistry.h"
#include "session/LoginViewController.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
platform::ScreenRegistry *registry()
{
    platform::Application *app = platform::Application::instance();
    return app ? &app->screens() : nullptr;
}
} // namespace

SignUpLoginView::SignUpLoginView(QObject *parent) : platform::ViewController(parent) {}

QWidget *SignUpLoginView::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("signUpLoginView"));
    root->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 16, 0, 16);
    auto *top = new QHBoxLayout;
    backButton = new QPushButton(Bundle::localized(QStringLiteral("back")), root);
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setIcon(platform::Images::find(QStringLiteral("arrowForBackButtonColored")));
    backButton->setFlat(true);
    top->addWidget(backButton);
    top->addStretch(1);
    column->addLayout(top);
    logoImage = new QLabel(root);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setAlignment(Qt::AlignCenter);
    column->addWidget(logoImage);
    textLabel = new QLabel(root);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAlignment(Qt::AlignCenter);
    QFont heading = textLabel->font();
    // The app's fonts may be sized in pixels, where pointSizeF() is -1: grow what is set.
    if (heading.pixelSize() > 0)
        heading.setPixelSize(qRound(heading.pixelSize() * 1.5));
    else
        heading.setPointSizeF((heading.pointSizeF() > 0 ? heading.pointSizeF() : QFontInfo(heading).pointSizeF()) * 1.5);
    heading.setBold(true);
    textLabel->setFont(heading);
    column->addWidget(textLabel);
    containerView = new QWidget(root);
    containerView->setObjectName(QStringLiteral("containerView"));
    auto *box = new QVBoxLayout(containerView);
    box->setContentsMargins(0, 0, 0, 0);
    column->addWidget(containerView, 1);
    loginSignupOption = new QLabel(root);
    loginSignupOption->setObjectName(QStringLiteral("loginSignupOption"));
    loginSignupOption->setAlignment(Qt::AlignCenter);
    loginSignupOption->setTextFormat(Qt::RichText);
    loginSignupOption->installEventFilter(this);
    column->addWidget(loginSignupOption);
    connect(backButton, &QPushButton::clicked, this, [this] { backButtonPressed(); });
    return root;
}

void SignUpLoginView::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(this);
    if (platform::Images::contains(QStringLiteral("loginBackground"))) {
        logoImage->setPixmap(platform::Images::pixmap(QStringLiteral("loginBackground"), QSize(logoImageHeight, logoImageHeight)));
        logoImage->show();
    } else {
        logoImageHeight = 0;
        logoImage->setFixedHeight(0);
    }
    showLogin();
}

void SignUpLoginView::backButtonPressed()
{
    dismiss(true);
}

LoginViewController *SignUpLoginView::loginView()
{
    if (!loginView_) {
        platform::ScreenRegistry *screens = registry();
        loginView_ = screens ? screens->instantiateAs<LoginViewController>(QStringLiteral("loginViewController")) : nullptr;
        if (!loginView_)
            loginView_ = new LoginViewController;
    }
    return loginView_;
}

platform::ViewController *SignUpLoginView::signUpView()
{
    if (!signUpView_) {
        platform::ScreenRegistry *screens = registry();
        signUpView_ = screens ? screens->instantiate(QStringLiteral("signUpController")) : nullptr;
        if (!signUpView_)
            signUpView_ = new platform::ViewController;
    }
    return signUpView_;
}

void SignUpLoginView::embed(platform::ViewController *child)
{
    if (shown_ == child)
        return;
    if (shown_) {
        const bool appeared = isAppeared();
        if (appeared)
            shown_->beginAppearanceTransition(false, false);
        shown_->view()->hide();
        containerView->layout()->removeWidget(shown_->view());
        if (appeared)
            shown_->endAppearanceTransition();
        // The child stays ours (kept for the next switch back) but leaves the containment.
        shown_->removeFromParentViewController();
        shown_->setParent(this);
    }
    addChildViewController(child);
    QWidget *childView = child->view();
    childView->setParent(containerView);
    containerView->layout()->addWidget(childView);
    const bool appeared = isAppeared();
    if (appeared)
        child->beginAppearanceTransition(true, false);
    childView->show();
    if (appeared)
        child->endAppearanceTransition();
    shown_ = child;
}

QList<platform::ViewController *> SignUpLoginView::visibleChildViewControllers() const
{
    if (shown_)
        return {shown_.data()};
    return {};
}

void SignUpLoginView::setOptionLine(const QString &lead, const QString &link, Mode target)
{
    loginSignupOption->setText(lead.toHtmlEscaped() + QStringLiteral(" <u style=\"font-size:16pt\">")
                               + link.toHtmlEscaped() + QStringLiteral("</u>"));
    loginSignupOption->setCursor(Qt::PointingHandCursor);
    optionTarget_ = target;
}

void SignUpLoginView::showLogin()
{
    embed(loginView());
    mode_ = Mode::Login;
    textLabel->setText(Bundle::localized(QStringLiteral("login")));
    const platform::UserDefaults *d = platform::Services::current().defaults;
    if (d && d->boolValue(QStringLiteral("signIn"))) {
        setOptionLine(Bundle::localized(QStringLiteral("dontHaveAccount")), Bundle::localized(QStringLiteral("signUp")),
                      Mode::SignUp);
    } else {
        optionTarget_.reset();
        loginSignupOption->unsetCursor();
    }
}

void SignUpLoginView::showSignUp()
{
    embed(signUpView());
    mode_ = Mode::SignUp;
    textLabel->setText(Bundle::localized(QStringLiteral("signUp")));
    setOptionLine(Bundle::localized(QStringLiteral("alreadyAMember")), Bundle::localized(QStringLiteral("login")),
                  Mode::Login);
}

void SignUpLoginView::loginSignupOptionSelectedAddLogin()
{
    backButton->show();
    showLogin();
}

void SignUpLoginView::loginSignupOptionSelectedAddSignUp()
{
    backButton->hide();
    showSignUp();
}

bool SignUpLoginView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == loginSignupOption && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && optionTarget_) {
        if (*optionTarget_ == Mode::SignUp)
            loginSignupOptionSelectedAddSignUp();
        else
            loginSignupOptionSelectedAddLogin();
        return true;
    }
    return platform::ViewController::eventFilter(watched, event);
}
