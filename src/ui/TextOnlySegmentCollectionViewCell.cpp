#include "ui/TextOnlySegmentCollectionViewCell.h"

#include <QBoxLayout>

TextOnlySegmentCollectionViewCell::TextOnlySegmentCollectionViewCell(QWidget *parent)
    : BaseSegmentCollectionViewCell(parent)
{
    setObjectName(cellIdentifier());
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(8, 0, 8, 0);
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(titleLabel_);
    applyState();
}

void TextOnlySegmentCollectionViewCell::setTitle(const QString &title)
{
    title_ = title;
    applyState();
}

QSize TextOnlySegmentCollectionViewCell::sizeHint() const
{
    return {titleLabel_->sizeHint().width() + 16, titleLabel_->sizeHint().height()};
}

void TextOnlySegmentCollectionViewCell::applyState() { applyTitle(titleLabel_, title_); }
