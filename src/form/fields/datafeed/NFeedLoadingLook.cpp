#include "form/fields/datafeed/NFeedLoadingLook.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NamedColors.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>

namespace {

constexpr qreal kLoadingOpacity = 0.5;

} // namespace

NFeedLoadingLook::NFeedLoadingLook(QWidget *row, QPushButton *accessory)
    : row_(row), accessory_(accessory), spinner_(new platform::ActivityIndicator(accessory))
{
    spinner_->setObjectName(QStringLiteral("loadingIndicator"));
    spinner_->setHidesWhenStopped(true);
    spinner_->setCentred(true);
    spinner_->setColor(platform::NamedColors::color(QStringLiteral("MainColor")));
}

void NFeedLoadingLook::show(bool loading)
{
    accessory_->setEnabled(!loading);
    spinner_->setGeometry(accessory_->rect());
    if (loading)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    // Dimmed while loading; the row takes no taps then (the record refuses them too).
    if (loading) {
        auto *dim = new QGraphicsOpacityEffect(row_);
        dim->setOpacity(kLoadingOpacity);
        row_->setGraphicsEffect(dim);
    } else {
        row_->setGraphicsEffect(nullptr);
    }
    row_->setAttribute(Qt::WA_TransparentForMouseEvents, loading);
}
