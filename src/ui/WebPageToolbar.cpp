#include "ui/WebPageToolbar.h"

#include "platform/ui/WebView.h"

#include <QHBoxLayout>
#include <QProgressBar>

WebPageToolbar::WebPageToolbar(platform::WebView *page, const QString &objectName, const QString &progressName,
                               QWidget *parent)
    : QWidget(parent), bar_(new QHBoxLayout(this)), progress_(new QProgressBar(this))
{
    setObjectName(objectName);
    bar_->setContentsMargins(8, 4, 8, 4);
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
}

void WebPageToolbar::addTrailing(QWidget *widget) { bar_->addWidget(widget); }
