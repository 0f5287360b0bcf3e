/*
 * Lays out one option row: a fixed mark on the left and a wrapping title that takes the remaining
 * width. The constructor does all the work, and the owner fills both labels through their
 * accessors.
 */
#include "ui/SelectTableViewCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QBoxLayout>

SelectTableViewCell::SelectTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    auto *row = new QHBoxLayout(contentView());
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);
    imageViewCheckBox_ = new QLabel(contentView());
    imageViewCheckBox_->setObjectName(QStringLiteral("imageViewCheckBox"));
    imageViewCheckBox_->setFixedSize(22, 22);
    imageViewCheckBox_->setAlignment(Qt::AlignCenter);
    // The mark tells the eye only: the row itself tells a screen reader it is checked.
    platform::Accessibility::setDecorative(imageViewCheckBox_);
    // Aligned to the top, so the mark stays beside the first line when the title wraps.
    row->addWidget(imageViewCheckBox_, 0, Qt::AlignTop);
    labelTitle_ = new QLabel(contentView());
    labelTitle_->setObjectName(QStringLiteral("labelTitle"));
    labelTitle_->setWordWrap(true);
    // QLabel guesses the format by default; plain text shows an option containing markup
    // characters as written.
    labelTitle_->setTextFormat(Qt::PlainText);
    labelTitle_->setFont(platform::Fonts::systemFont(15));
    QPalette p = labelTitle_->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    labelTitle_->setPalette(p);
    row->addWidget(labelTitle_, 1);
}
