/*
 * Stacks two labels, the column name above its value, and leaves their texts to the caller, so one
 * pair can be filled again for another option.
 */
#include "form/fields/datafeed/TablenFeedLabel.h"

#include "platform/ui/Style.h"

#include <QLabel>
#include <QVBoxLayout>

TablenFeedLabel::TablenFeedLabel(QWidget *parent)
    : QWidget(parent), labelColumnName_(new QLabel(this)), labelColumnValue_(new QLabel(this))
{
    labelColumnName_->setObjectName(QStringLiteral("labelColumnName"));
    labelColumnValue_->setObjectName(QStringLiteral("labelColumnValue"));
    for (QLabel *label : {labelColumnName_, labelColumnValue_}) {
        // Markup characters in a text show as they are instead of being read as HTML.
        label->setTextFormat(Qt::PlainText);
        // Long texts wrap, so the height of the pair depends on the width it is given.
        label->setWordWrap(true);
        label->setFocusPolicy(Qt::NoFocus);
    }
    platform::Style::setRole(labelColumnName_, platform::Style::Role::Caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(labelColumnName_);
    layout->addWidget(labelColumnValue_);
}
