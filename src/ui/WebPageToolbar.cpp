#include "ui/WebPageToolbar.h"

#include "platform/core/Origin.h"
#include "platform/ui/Style.h"
#include "platform/ui/WebView.h"
#include "site/Bundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

WebPageToolbar::WebPageToolbar(platform::WebView *page, const QString &objectName, const QString &progressName,
                               QWidget *parent)
    : QWidget(parent), bar_(new QHBoxLayout(this)), host_(new QLabel(this)), progress_(new QProgressBar(this))
{
    setObjectName(objectName);
    bar_->setContentsMargins(8, 4, 8, 4);
    host_->setObjectName(objectName + QStringLiteral("Host"));
    platform::Style::setRole(host_, platform::Style::Role::Caption);
    host_->setTextFormat(Qt::PlainText);
    host_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar_->addWidget(host_);
    progress_->setObjectName(progressName);
    // Thousandths: the page reports its progress as a fraction.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    progress_->setMaximumWidth(160);
    bar_->addWidget(progress_);
    bar_->addStretch(1);
    connect(page, &platform::WebView::estimatedProgressChanged, progress_,
            [bar = progress_](double progress) { bar->setValue(int(progress * 1000)); });
    connect(page, &platform::WebView::urlChanged, host_, [this](const QUrl &url) { showHost(url); });
    showHost(page->url());
}

QString WebPageToolbar::hostText(const QUrl &url) { return platform::Origin(url).toString(); }

void WebPageToolbar::showHost(const QUrl &url)
{
    const QString text = hostText(url);
    host_->setText(text);
    host_->setAccessibleName(text.isEmpty() ? QString()
                                            : Bundle::localizedString(QStringLiteral("webPageHost")).arg(text));
    host_->setVisible(!text.isEmpty());
}

void WebPageToolbar::addTrailing(QWidget *widget) { bar_->addWidget(widget); }
