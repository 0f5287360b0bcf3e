#include "details/Details.h"

#include <QLabel>
#include <QVBoxLayout>

Details::Details(QObject *parent) : platform::ViewController(parent) {}

QWidget *Details::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    keyLabel_ = new QLabel(view);
    keyLabel_->setObjectName(QStringLiteral("issueKey"));
    keyLabel_->setTextFormat(Qt::PlainText);
    keyLabel_->setAlignment(Qt::AlignCenter);
    portalLabel_ = new QLabel(view);
    portalLabel_->setObjectName(QStringLiteral("portalId"));
    portalLabel_->setTextFormat(Qt::PlainText);
    portalLabel_->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(keyLabel_);
    layout->addWidget(portalLabel_);
    layout->addStretch();
    return view;
}

void Details::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    keyLabel_->setText(issueKey);
    portalLabel_->setText(portalId);
}
