#include "app/CreateFieldsPlaceholder.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

CreateFieldsPlaceholder::CreateFieldsPlaceholder(QObject *parent) : platform::ViewController(parent) {}

QString CreateFieldsPlaceholder::detailText() const { return detail_ ? detail_->text() : QString(); }

QWidget *CreateFieldsPlaceholder::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("createFields"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    heading_ = new QLabel(view);
    heading_->setObjectName(QStringLiteral("placeholderTitle"));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setWordWrap(true);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 17));
    heading_->setStyleSheet(
        QStringLiteral("color: %1;").arg(platform::NamedColors::color(QStringLiteral("HeaderTextColor")).name()));
    detail_ = new QLabel(view);
    detail_->setObjectName(QStringLiteral("placeholderDetail"));
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setWordWrap(true);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 13));
    detail_->setStyleSheet(
        QStringLiteral("color: %1;").arg(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")).name()));
    column->addStretch();
    column->addWidget(heading_);
    column->addWidget(detail_);
    column->addStretch();
    return view;
}

void CreateFieldsPlaceholder::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    heading_->setText(title());
    // Ids only, the same in every language: portal, service desk, request type.
    detail_->setText(QStringList{portalId, serviceDeskId, requestTypeId}.join(QStringLiteral(" · ")));
}
