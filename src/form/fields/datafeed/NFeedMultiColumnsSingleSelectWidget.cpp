#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceField.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NFeedMultiColumnsSingleSelectWidget::NFeedMultiColumnsSingleSelectWidget(NFeedMultiColumnsSingleSelectView *record,
                                                                         QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), stackView_(new QWidget), stack_(new QVBoxLayout(stackView_)),
      failure_(new QWidget), failureLabel_(new QLabel(Bundle::localized(QStringLiteral("fieldOptionsNotLoaded")))),
      loadAgainButton_(new QPushButton(Bundle::localized(QStringLiteral("tapAgain"))))
{
    stackView_->setObjectName(QStringLiteral("stackView"));
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(4);
    failure_->setObjectName(QStringLiteral("loadFailure"));
    auto *failureLayout = new QHBoxLayout(failure_);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLabel_->setWordWrap(true);
    failureLabel_->setFont(platform::Fonts::named(QStringLiteral("Montserrat"), 14));
    QPalette palette = failureLabel_->palette();
    palette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    failureLabel_->setPalette(palette);
    loadAgainButton_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    loadAgainButton_->setFocusPolicy(Qt::StrongFocus);
    loadAgainButton_->setAutoDefault(true);
    // Heard without the field's title, the button would not say what it asks for again.
    loadAgainButton_->setAccessibleName(Bundle::localized(QStringLiteral("tapAgain")) + QStringLiteral(": ")
                                        + record->titleLabel.value_or(QString()));
    loadAgainButton_->setAccessibleDescription(failureLabel_->text());
    failureLayout->addWidget(failureLabel_, 1);
    failureLayout->addWidget(loadAgainButton_);
    stack_->addWidget(failure_);
    failure_->hide();
    connect(loadAgainButton_, &QPushButton::clicked, this, [this] {
        if (this->record())
            this->record()->loadAgain();
    });
    setValueWidget(stackView_);
    loadingLook_ = std::make_unique<NFeedLoadingLook>(this, chrome()->buttonAccessorie());
    connect(record, &NFeedMultiColumnsSingleSelectView::columnsRebuilt, this,
            &NFeedMultiColumnsSingleSelectWidget::buildColumns);
    buildColumns();
    showRecord();
}

NFeedMultiColumnsSingleSelectWidget::~NFeedMultiColumnsSingleSelectWidget() = default;

QList<QWidget *> NFeedMultiColumnsSingleSelectWidget::columnRows() const
{
    QList<QWidget *> rows;
    for (const QPointer<QWidget> &row : rows_) {
        if (row)
            rows.append(row);
    }
    return rows;
}

void NFeedMultiColumnsSingleSelectWidget::buildColumns()
{
    for (const QPointer<QWidget> &row : std::as_const(rows_))
        delete row.data();
    rows_.clear();
    if (!record())
        return;
    const auto &columns = record()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        QWidget *row = columns.at(i)->makeWidget();
        // The columns share the field's id; each row is told apart by its place.
        row->setObjectName(record()->id() + QStringLiteral("-column-") + QString::number(i));
        stack_->addWidget(row);
        // Shown now, not on the next turn, so the row is measured with its columns.
        row->show();
        rows_.append(row);
    }
    showRecord();
}

void NFeedMultiColumnsSingleSelectWidget::showValue()
{
    // Over a stack of columns the field's own buttons belong to its title, not to the last column.
    chrome()->setButtonsBesideTitle(!record()->columns().isEmpty());
    const bool failedNow = record()->loadFailed() && !record()->isLoading();
    // After a failed load the value area holds the failure and the way to ask again.
    if (record()->columns().isEmpty() && !failedNow)
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    else
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    const bool loading = record()->isLoading();
    const bool failed = record()->loadFailed() && !loading;
    failure_->setVisible(failed);
    // The accessory is only where the spinner turns: it shows no glyph of its own.
    chrome()->setAccessoryTitle(QString(), platform::NamedColors::color(QStringLiteral("MainColor")));
    chrome()->setAccessoryShown(loading);
    loadingLook_->show(loading);
}

void NFeedMultiColumnsSingleSelectWidget::contentPressed()
{
    // Without columns there is nothing to open: a tap asks for them again.
    if (record() && record()->loadFailed())
        record()->loadAgain();
}
