#include "portals/KnowledgeBaseTableCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "ui/ReadMoreTextView.h"

#include <QLabel>
#include <QVBoxLayout>

KnowledgeBaseTableCell::KnowledgeBaseTableCell(QWidget *parent)
    : platform::TableViewCell(Style::Default, identifier(), parent)
{
    auto *column = new QVBoxLayout(contentView());
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(4);

    kbLinkLabel = new ReadMoreTextView(contentView());
    kbLinkLabel->setObjectName(QStringLiteral("kbLinkLabel"));
    // No inset and no line padding: the title lines up with the labels beside it.
    kbLinkLabel->setTextContainerInset(QMarginsF());
    kbLinkLabel->setLineFragmentPadding(0);
    kbLinkLabel->setTextFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 15));
    kbLinkLabel->setTextColor(platform::NamedColors::color(QStringLiteral("MainColor")));
    column->addWidget(kbLinkLabel);

    kbPortalName = new QLabel(contentView());
    kbPortalName->setObjectName(QStringLiteral("kbPortalName"));
    kbPortalName->setTextFormat(Qt::PlainText);
    kbPortalName->setWordWrap(true);
    kbPortalName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 12));
    kbPortalName->setStyleSheet(
        QStringLiteral("color: %1;").arg(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")).name()));
    column->addWidget(kbPortalName);

    kbDescriptionLabel = new ReadMoreTextView(contentView());
    kbDescriptionLabel->setObjectName(QStringLiteral("kbDescriptionLabel"));
    kbDescriptionLabel->setTextContainerInset(QMarginsF());
    kbDescriptionLabel->setLineFragmentPadding(0);
    kbDescriptionLabel->setMaximumNumberOfLines(3);
    kbDescriptionLabel->setTextFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 13));
    kbDescriptionLabel->setTextColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    column->addWidget(kbDescriptionLabel);
}

void KnowledgeBaseTableCell::configure(const KnowledgeBaseObject &article)
{
    kbLinkLabel->setText(article.title.value_or(QString()));
    kbPortalName->setText(article.portalName.value_or(QString()));
    kbDescriptionLabel->setAttributedText(article.description.value_or(platform::AttributedString()));
    kbDescriptionLabel->setShouldTrim(true);
    kbDescriptionLabel->setNeedsUpdateTrim();
}

void KnowledgeBaseTableCell::followDescription(QObject *context, std::function<void()> changed)
{
    kbDescriptionLabel->followHeight(this, context, [changed = std::move(changed)](bool) {
        if (changed)
            changed();
    });
}
