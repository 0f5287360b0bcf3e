#include "portals/RequestList.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QLabel>
#include <QVBoxLayout>

RequestList::RequestList(QObject *parent) : platform::ViewController(parent) {}

QString RequestList::shownText() const { return label_ ? label_->text() : QString(); }

QWidget *RequestList::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("requestList"));
    auto *column = new QVBoxLayout(view);
    label_ = new QLabel(view);
    label_->setObjectName(QStringLiteral("requestListPortal"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 15));
    label_->setStyleSheet(
        QStringLiteral("color: %1;").arg(platform::NamedColors::color(QStringLiteral("TitleTextColor")).name()));
    column->addStretch();
    column->addWidget(label_);
    column->addStretch();
    return view;
}

void RequestList::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    label_->setText(title());
}
