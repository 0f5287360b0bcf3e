#include "session/SignUpLoginView.h"

#include "site/Bundle.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Device.h"
#include "platform/ui/Style.h"
#include "platform/ui/VisualTabOrder.h"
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
    platform::Style::setRole(root, platform::Style::Role::Screen);
    auto *page = new QVBoxLayout(root);
    page->setContentsMargins(0, 12, 0, 16);
    page->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(12, 0, 12, 0);
    backButton = new QPushButton(Bundle::localized(QStringLiteral("back")), root);
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setFlat(true);
    platform::Style::makeBackButton(backButton);
    top->addWidget(backButton);
    top->addStretch(1);
    page->addLayout(top);

    auto *column = new QWidget(root);
    column->setObjectName(QStringLiteral("signInColumn"));
    auto *box = new QVBoxLayout(column);
    const bool card = platform::Device::isTablet();
    box->setContentsMargins(card ? 8 : 0, card ? 32 : 8, card ? 8 : 0, card ? 24 : 0);
    box->setSpacing(12);
    logoImage = new QLabel(column);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setAlignment(Qt::AlignCenter);
    // The site's mark above the title that names the screen: it tells a screen reader nothing more.
    platform::Accessibility::setDecorative(logoImage);
    box->addWidget(logoImage);
    textLabel = new QLabel(column);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    platform::Style::setRole(textLabel, platform::Style::Role::Title);
    box->addWidget(textLabel);
    containerView = new QWidget(column);
    containerView->setObjectName(QStringLiteral("containerView"));
    auto *container = new QVBoxLayout(containerView);
    container->setContentsMargins(0, 0, 0, 0);
    box->addWidget(containerView, 1);
    loginSignupOption = new platform::LinkLabel(column);
    loginSignupOption->setObjectName(QStringLiteral("loginSignupOption"));
    loginSignupOption->setAlignment(Qt::AlignCenter);
    loginSignupOption->setTextFormat(Qt::RichText);
    loginSignupOption->setWordWrap(true);
    loginSignupOption->installEventFilter(this);
    box->addWidget(loginSignupOption);
    platform::Style::addCentredColumn(page, column, platform::Style::formMaxWidth, true);
    if (!platform::Device::isTablet())
        page->setStretch(page->count() - 1, 1);
    connect(backButton, &QPushButton::clicked, this, [this] { backButtonPressed(); });
    platform::VisualTabOrder::install(root);
    return root;
}

void SignUpLoginView::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(this);
    if (platform::Images::contains(QStringLiteral("kelvaronLogo"))) {
        logoImage->setPixmap(platform::Images::pixmap(QStringLiteral("kelvaronLogo"), QSize(logoImageHeight, logoImageHeight)));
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
    // The keyboard goes through the form before the option line under it.
    platform::VisualTabOrder::apply(view());
}

QList<platform::ViewController *> SignUpLoginView::visibleChildViewControllers() const
{
    if (shown_)
        return {shown_.data()};
    return {};
}

void SignUpLoginView::setOptionLine(const QString &lead, const QString &link, Mode target)
{
    // One size and one baseline: the lead in the description colour, the link in the link colour.
    loginSignupOption->setText(
        QStringLiteral("<span style=\"color:%1; font-weight:500;\">%2</span>&nbsp; <span style=\"color:%3;\">%4</span>")
            .arg(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")).name(), lead.toHtmlEscaped(),
                 platform::NamedColors::color(QStringLiteral("LinkColor")).name(), link.toHtmlEscaped()));
    loginSignupOption->setAccessibleName(lead + u' ' + link);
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
        loginSignupOption->clear();
        loginSignupOption->setAccessibleName(QString());
    }
    static_cast<platform::LinkLabel *>(loginSignupOption)->setActive(optionTarget_.has_value());
}

void SignUpLoginView::showSignUp()
{
    embed(signUpView());
    mode_ = Mode::SignUp;
    textLabel->setText(Bundle::localized(QStringLiteral("signUp")));
    setOptionLine(Bundle::localized(QStringLiteral("alreadyAMember")), Bundle::localized(QStringLiteral("login")),
                  Mode::Login);
    static_cast<platform::LinkLabel *>(loginSignupOption)->setActive(true);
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
