#include "portals/RequestListCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"
#include "site/RequestListDataHolder.h"
#include "ui/CustomImageView.h"
#include "ui/ReadMoreTextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
constexpr int requestListCellIconSize = 36;

QString colorSheet(const char *name)
{
    return QStringLiteral("color: %1; background: transparent;")
        .arg(platform::NamedColors::color(QString::fromLatin1(name)).name());
}

// The toggles stand apart from the text they follow: the cut word ends in an ellipsis.
platform::AttributedString toggle(const char *key, const QString &lead)
{
    QTextCharFormat format;
    format.setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 14));
    format.setForeground(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    return platform::AttributedString(lead + Bundle::localizedString(QString::fromUtf8(key)), format);
}
} // namespace

RequestListCell::RequestListCell(QWidget *parent) : platform::TableViewCell(Style::Default, identifier(), parent)
{
    auto *row = new QHBoxLayout(contentView());
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);

    imageViewRequestList = new CustomImageView(contentView());
    imageViewRequestList->setObjectName(QStringLiteral("imageViewRequestList"));
    imageViewRequestList->setFixedSize(requestListCellIconSize, requestListCellIconSize);
    row->addWidget(imageViewRequestList, 0, Qt::AlignTop);

    stackView = new QVBoxLayout;
    stackView->setContentsMargins(0, 0, 0, 0);
    stackView->setSpacing(4);
    row->addLayout(stackView, 1);

    portalName = new QLabel(contentView());
    portalName->setObjectName(QStringLiteral("portalName"));
    portalName->setTextFormat(Qt::PlainText);
    portalName->setWordWrap(true);
    portalName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 12));
    portalName->setStyleSheet(colorSheet("DescriptionTextColor"));
    portalName->hide();
    stackView->addWidget(portalName);

    labelTitleRequestList = new QLabel(contentView());
    labelTitleRequestList->setObjectName(QStringLiteral("labelTitleRequestList"));
    labelTitleRequestList->setTextFormat(Qt::PlainText);
    labelTitleRequestList->setWordWrap(true);
    labelTitleRequestList->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 15));
    labelTitleRequestList->setStyleSheet(colorSheet("HeaderTextColor"));
    stackView->addWidget(labelTitleRequestList);

    textViewContainer = new QWidget(contentView());
    textViewContainer->setObjectName(QStringLiteral("textViewContainer"));
    auto *around = new QVBoxLayout(textViewContainer);
    around->setContentsMargins(0, 0, 0, 0);
    textViewDescriptionRequestList = new ReadMoreTextView(textViewContainer);
    textViewDescriptionRequestList->setObjectName(QStringLiteral("textViewDescriptionRequestList"));
    textViewDescriptionRequestList->setTextFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 14));
    textViewDescriptionRequestList->setTextColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    around->addWidget(textViewDescriptionRequestList);
    stackView->addWidget(textViewContainer);
}

void RequestListCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    // A reused row must not speak to the row it showed before.
    textViewDescriptionRequestList->setOnSizeChange({});
    labelTitleRequestList->clear();
}

void RequestListCell::showRequestType(const RequestListDataHolder &row)
{
    if (row.url)
        imageViewRequestList->loadImage(*row.url);
    else if (row.icon)
        imageViewRequestList->loadRequestTypeIcon(*row.icon);
    else
        imageViewRequestList->loadImage(QString(), QStringLiteral("defaultProject"));
    portalName->setText(row.portalName.value_or(QString()));
    portalName->setVisible(row.portalName && !row.portalName->isEmpty());
    labelTitleRequestList->setText(row.name.value_or(QString()));
    // A description the user opened stays open when its row comes back into view.
    configureDescription(textViewDescriptionRequestList, row.introHtml, row.collapsed != false);
    textViewContainer->setVisible(row.introHtml && !row.introHtml->string().trimmed().isEmpty());
    setAccessibleName(row.name.value_or(QString()));
}

void RequestListCell::configureDescription(ReadMoreTextView *view, const std::optional<platform::AttributedString> &text,
                                           bool trimmed)
{
    view->setTextContainerInset(QMarginsF());
    view->setLineFragmentPadding(0);
    view->setMaximumNumberOfLines(3);
    view->setAttributedReadMoreText(toggle("readMore", QStringLiteral("… ")));
    view->setAttributedReadLessText(toggle("readLess", QStringLiteral(" ")));
    view->setAttributedText(text.value_or(platform::AttributedString()));
    view->setShouldTrim(trimmed);
    view->setNeedsUpdateTrim();
    view->layoutIfNeeded();
}

void RequestListCell::followDescription(QObject *context, std::function<void(bool opened)> changed)
{
    textViewDescriptionRequestList->followHeight(this, context, std::move(changed));
}
