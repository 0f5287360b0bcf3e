#include "app/PlaceholderScreen.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &title, std::function<QString()> detail, QObject *parent)
    : platform::ViewController(parent), heading_(title), detail_(std::move(detail))
{
    setTitle(title);
}

QString PlaceholderScreen::detailText() const { return detailLabel_ ? detailLabel_->text() : QString(); }

QWidget *PlaceholderScreen::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *heading = new QLabel(heading_, view);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    detailLabel_ = new QLabel(view);
    detailLabel_->setObjectName(QStringLiteral("placeholderDetail"));
    detailLabel_->setAlignment(Qt::AlignCenter);
    detailLabel_->setTextFormat(Qt::PlainText);
    detailLabel_->setWordWrap(true);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(detailLabel_);
    layout->addStretch();
    return view;
}

void PlaceholderScreen::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    const QString text = detail_ ? detail_() : QString();
    detailLabel_->setText(text);
    detailLabel_->setVisible(!text.isEmpty());
}
