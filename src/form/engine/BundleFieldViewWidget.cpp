#include "form/engine/BundleFieldViewWidget.h"

#include "form/engine/BundleFieldView.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "site/Bundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

BundleFieldViewWidget::BundleFieldViewWidget(BundleFieldView *row, QWidget *parent)
    : QWidget(parent), row_(row)
{
    setObjectName(QStringLiteral("bundleFieldView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    // In line with the titles of the sub-fields below.
    header->setContentsMargins(12, 0, 12, 0);
    header->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("bundleLabel"));
    // The site's label for the field, plain: as markup a QLabel would read the files it names.
    title_->setTextFormat(Qt::PlainText);
    title_->setText(row->bundleLabel());
    title_->setWordWrap(true);
    platform::Style::setRole(title_, platform::Style::Role::Subtitle);
    header->addWidget(title_, 1);
    // Add: the plus glyph before the word; delete: the bin glyph alone, named for readers.
    const QColor link = platform::NamedColors::color(QStringLiteral("LinkColor"));
    add_ = new QPushButton(Bundle::localized(QStringLiteral("add")), this);
    add_->setObjectName(QStringLiteral("addButton"));
    platform::Style::setRole(add_, platform::Style::Role::Link);
    add_->setIcon(platform::IconGlyphs::icon(QStringLiteral("add"), QSize(20, 20), link));
    add_->setIconSize(QSize(16, 16));
    header->addWidget(add_);
    delete_ = new QPushButton(platform::IconGlyphs::text(QStringLiteral("delete")), this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    platform::Style::setRole(delete_, platform::Style::Role::Link);
    delete_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("delete"), 20));
    delete_->setAccessibleName(Bundle::localized(QStringLiteral("delete")));
    delete_->setToolTip(delete_->accessibleName());
    header->addWidget(delete_);
    layout->addLayout(header);

    fields_ = new QVBoxLayout;
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setSpacing(8);
    layout->addLayout(fields_);

    // The form's rows change under the press: this widget may go with them, so the row acts
    // once the click has finished.
    connect(add_, &QPushButton::clicked, this, [this] {
        if (row_)
            QMetaObject::invokeMethod(row_, &BundleFieldView::pressAdd, Qt::QueuedConnection);
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (row_)
            QMetaObject::invokeMethod(row_, &BundleFieldView::pressDelete, Qt::QueuedConnection);
    });
    connect(row, &BundleFieldView::buttonsChanged, this, &BundleFieldViewWidget::showButtons);
    for (const auto &subField : row->bundleStackView->records()) {
        connect(subField.get(), &FieldRecord::hiddenChanged, this, &BundleFieldViewWidget::buildSubFields);
        connect(subField.get(), &FieldRecord::layoutChanged, this, [this] { updateGeometry(); });
    }
    showButtons();
    buildSubFields();
}

void BundleFieldViewWidget::showButtons()
{
    if (!row_)
        return;
    add_->setVisible(!row_->addButtonHidden());
    delete_->setVisible(!row_->deleteButtonHidden());
}

void BundleFieldViewWidget::buildSubFields()
{
    if (!row_)
        return;
    while (QLayoutItem *item = fields_->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const auto &subField : row_->bundleStackView->records()) {
        if (!subField->isHidden())
            fields_->addWidget(subField->makeWidget());
    }
    updateGeometry();
}
