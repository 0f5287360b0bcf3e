#include "form/fields/ValidationErrorArea.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "site/Bundle.h"
#include "site/CommonValidation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

ValidationErrorArea::ValidationErrorArea(QWidget *parent)
    : QWidget(parent), message_(new QLabel(this)), button_(new QPushButton(this))
{
    setObjectName(QStringLiteral("viewError"));
    message_->setObjectName(QStringLiteral("validationFirstMessage"));
    // The site's message, plain: as markup a QLabel would read the local files it names.
    message_->setTextFormat(Qt::PlainText);
    button_->setObjectName(QStringLiteral("validationButton"));
    platform::Style::setRole(message_, platform::Style::Role::Error);
    platform::Style::setRole(button_, platform::Style::Role::Link);
    message_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 13));
    // A long message in German must not push the button off a phone-wide field.
    message_->setMinimumWidth(0);
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    button_->setFlat(true);
    button_->setCursor(Qt::PointingHandCursor);
    button_->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(message_, 1);
    row->addWidget(button_, 0);
    connect(button_, &QPushButton::clicked, this, &ValidationErrorArea::showValidationListAlert);
    setFixedHeight(0);
    hide();
}

bool ValidationErrorArea::display(const QList<platform::Json> &results)
{
    const CommonValidation::Summary summary = CommonValidation::validationSummary(results);
    if (summary.failures == 0) {
        setFixedHeight(0);
        hide();
        return false;
    }
    setFixedHeight(shownHeight);
    show();
    if (summary.failures > 1) {
        message_->setText(followedByMore(summary.message));
        showMoreErrorsButton(button_, summary.failures - 1);
    } else {
        message_->setText(summary.message);
        button_->setText(QString());
        button_->hide();
    }
    // As the plain text it is: a tooltip takes text that looks like markup for rich text, and its
    // label would read the local files such markup in the site's message names.
    const QString message = message_->text();
    message_->setToolTip(Qt::mightBeRichText(message) ? Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal) : message);
    return true;
}

QString ValidationErrorArea::followedByMore(const QString &message)
{
    // The messages are whole sentences; the count of further errors continues the sentence, so its full stop
    // gives way to a comma of the same script.
    static const QChar ideographicFullStop(0x3002);
    static const QChar ideographicComma(0xFF0C);
    if (message.endsWith(ideographicFullStop))
        return message.chopped(1) + ideographicComma;
    if (message.endsWith(QLatin1Char('.')) && !message.endsWith(QLatin1String("..")))
        return message.chopped(1) + QLatin1Char(',');
    return message + QLatin1Char(',');
}

void ValidationErrorArea::showMoreErrorsButton(QPushButton *button, int moreCount)
{
    if (!button)
        return;
    button->setVisible(true);
    QFont font = platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16);
    font.setUnderline(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, platform::NamedColors::color(QStringLiteral("LinkColor")));
    button->setPalette(palette);
    button->setText(QString::number(moreCount) + QLatin1Char(' ') + Bundle::localized(QStringLiteral("moreErrors")));
}
