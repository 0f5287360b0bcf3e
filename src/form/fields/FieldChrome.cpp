#include "form/fields/FieldChrome.h"

#include "form/fields/ValidationErrorArea.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "site/Bundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kGlyphSize = 17;

QPushButton *fieldChromeGlyphButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // A bare glyph, not a framed button: it sits inside the field's own line.
    platform::Style::setRole(button, platform::Style::Role::Link);
    return button;
}

// A glyph shows the button's name only to the eye: a screen reader is told what the
// button does when pressed, which the glyph stands for.
QString nameOfGlyph(const QString &glyph)
{
    if (glyph == QLatin1String("clear"))
        return Bundle::localizedString(QStringLiteral("clearValue"));
    // The password variant's button shows the description too, only with its own glyph.
    if (glyph == QLatin1String("description") || glyph == QLatin1String("password"))
        return Bundle::localizedString(QStringLiteral("description"));
    // The picker and list glyphs open a choice.
    return Bundle::localizedString(QStringLiteral("select"));
}

void setGlyph(QPushButton *button, const QString &glyph)
{
    button->setFont(platform::IconGlyphs::fontFor(glyph, kGlyphSize));
    button->setText(platform::IconGlyphs::text(glyph));
    button->setAccessibleName(nameOfGlyph(glyph));
}

} // namespace

FieldChrome::FieldChrome(QWidget *parent)
    : QWidget(parent), title_(new QLabel(this)), titleSpacer_(new QWidget(this)), valueBox_(new QVBoxLayout),
      accessory_(fieldChromeGlyphButton(QStringLiteral("buttonAccessorie"), this)),
      description_(fieldChromeGlyphButton(QStringLiteral("buttonDescription"), this)), line_(new QWidget(this)),
      errorArea_(new ValidationErrorArea(this))
{
    title_->setObjectName(QStringLiteral("labelTitle"));
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::RichText);
    // A tap on the title is a tap on the field.
    title_->setTextInteractionFlags(Qt::NoTextInteraction);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16));
    platform::Style::setRole(title_, platform::Style::Role::Caption);
    line_->setObjectName(QStringLiteral("lineView"));
    line_->setFixedHeight(1);
    line_->setAutoFillBackground(true);
    // Inside a list the line would take the viewport's base role and paint as the page.
    line_->setBackgroundRole(QPalette::Window);
    colourLine(false);
    setGlyph(description_, QStringLiteral("description"));
    setGlyph(accessory_, QStringLiteral("initial-accessory"));

    auto *textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    textColumn->addWidget(titleSpacer_);
    textColumn->addWidget(title_);
    valueBox_->setContentsMargins(0, 0, 0, 0);
    textColumn->addLayout(valueBox_);

    auto *row = new QHBoxLayout;
    row_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(textColumn, 1);
    row->addWidget(accessory_, 0, Qt::AlignBottom);
    row->addWidget(description_, 0, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(platform::Style::screenMargin / 2, 8, platform::Style::screenMargin / 2, 4);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(line_);
    column->addWidget(errorArea_);

    setTitleTop(emptyTitleTop);
    connect(accessory_, &QPushButton::clicked, this, &FieldChrome::accessoryPressed);
    connect(description_, &QPushButton::clicked, this, &FieldChrome::descriptionPressed);
    connect(errorArea_, &ValidationErrorArea::showValidationListAlert, this, &FieldChrome::showValidationListAlert);
}

void FieldChrome::setValueWidget(QWidget *value)
{
    value_ = value;
    value->setParent(this);
    // A label shows the value without taking the taps meant for the field.
    if (qobject_cast<QLabel *>(value))
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
    valueBox_->addWidget(value);
    nameValue();
}

void FieldChrome::nameValue()
{
    // An editor is read by the field's title, as the eye reads it above the box; a label
    // that shows the value is read as what it shows.
    if (value_ && !qobject_cast<QLabel *>(value_))
        value_->setAccessibleName(title_->accessibleName());
}

void FieldChrome::setTitle(const QString &title, bool requiredMark)
{
    titleText_ = title;
    required_ = requiredMark;
    QString html = title.toHtmlEscaped();
    if (requiredMark)
        html += QStringLiteral("<span style=\"color:#ff3b30; font-family:'%1'; font-size:16px;\"> *</span>")
                    .arg(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16).family());
    title_->setText(html);
    title_->setAccessibleName(requiredMark ? title + QStringLiteral(" *") : title);
    nameValue();
}

void FieldChrome::setTitleColor(const QColor &color)
{
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, color);
    title_->setPalette(palette);
}

void FieldChrome::setDescriptionButtonShown(bool shown) { description_->setVisible(shown); }

void FieldChrome::setDescriptionGlyph(const QString &glyph) { setGlyph(description_, glyph); }

void FieldChrome::showFilledStyle(const QString &accessoryGlyph)
{
    filled_ = true;
    setGlyph(accessory_, accessoryGlyph);
    title_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    setTitleTop(filledTitleTop);
    if (value_)
        value_->show();
    accessory_->show();
}

void FieldChrome::showEmptyStyle(const QString &accessoryGlyph, bool hideValue)
{
    filled_ = false;
    setGlyph(accessory_, accessoryGlyph);
    title_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16));
    setTitleTop(emptyTitleTop);
    if (value_ && hideValue)
        value_->hide();
}

void FieldChrome::setAccessoryShown(bool shown) { accessory_->setVisible(shown); }

void FieldChrome::setAccessoryTitle(const QString &title, const QColor &color)
{
    accessory_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    accessory_->setText(title);
    if (!title.isEmpty())
        accessory_->setAccessibleName(title);
    // The style's link colour gives way to the one asked for.
    accessory_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 14px; }").arg(color.name()));
    accessory_->setFixedWidth(title.isEmpty() ? 32 : qMax(32, accessory_->sizeHint().width()));
}

void FieldChrome::setButtonsBesideTitle(bool besideTitle)
{
    const Qt::Alignment where = besideTitle ? Qt::AlignTop : Qt::AlignBottom;
    row_->setAlignment(accessory_, where);
    row_->setAlignment(description_, where);
    row_->invalidate();
}

void FieldChrome::displayValidation(const QList<platform::Json> &results)
{
    colourLine(errorArea_->display(results));
    // The area comes and goes with its height: measured now, not at the next layout
    // request, so a row that asks for its new height at once gets it.
    remeasure();
}

void FieldChrome::remeasure()
{
    // A box layout keeps the sizes it last measured until it is itself invalidated, and
    // invalidating the outer one leaves the inner ones as they were.
    const std::function<void(QLayout *)> invalidate = [&invalidate](QLayout *layout) {
        if (!layout)
            return;
        for (int i = 0; i < layout->count(); ++i)
            invalidate(layout->itemAt(i)->layout());
        layout->invalidate();
    };
    invalidate(layout());
    updateGeometry();
}

bool FieldChrome::errorShown() const { return errorArea_->isVisibleTo(const_cast<FieldChrome *>(this)); }

void FieldChrome::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the release that makes the tap comes here too.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void FieldChrome::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit contentPressed();
}

void FieldChrome::setTitleTop(int top)
{
    titleTop_ = top;
    titleSpacer_->setFixedHeight(top);
}

void FieldChrome::colourLine(bool failing)
{
    QPalette palette = line_->palette();
    palette.setColor(QPalette::Window,
                     platform::NamedColors::color(failing ? QStringLiteral("AlertBackColor") : QStringLiteral("CreateTitleColor")));
    line_->setPalette(palette);
}
