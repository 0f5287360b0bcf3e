#include "attachments/AttachmentPlace.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "site/Bundle.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString glyphOf(const QString &type)
{
    if (type == QLatin1StringView("image"))
        return QStringLiteral("picture");
    if (type == QLatin1StringView("video") || type == QLatin1StringView("videoAsset"))
        return QStringLiteral("play");
    if (type == QLatin1StringView("audio"))
        return QStringLiteral("record");
    return QStringLiteral("document");
}

} // namespace

QString AttachmentPlace::shownName(const CreateAttachmentObject &item)
{
    if (item.fileName && !item.fileName->isEmpty())
        return *item.fileName;
    if (item.objectAny && item.objectAny->canConvert<QUrl>()) {
        const QString name = item.objectAny->toUrl().fileName();
        if (!name.isEmpty())
            return name;
    }
    return item.objectType.value_or(QString());
}

AttachmentPlace::AttachmentPlace(const CreateAttachmentObject &item, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("attachmentPlace"));
    setFixedSize(width, height);
    setFrameShape(QFrame::NoFrame);
    const QString name = shownName(item);
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);

    const QString glyph = glyphOf(item.objectType.value_or(QString()));
    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("attachmentKind"));
    // The place is read by its file's name, which says its kind.
    platform::Accessibility::setDecorative(mark);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(platform::IconGlyphs::pixmap(glyph, QSize(30, 30),
                                                  platform::NamedColors::color(QStringLiteral("HeaderTextColor"))));
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("attachmentName"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 12));
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideMiddle, width - 12));
    label->setToolTip(name);
    platform::Style::setRole(label, platform::Style::Role::Caption);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    column->addWidget(mark, 1);
    column->addWidget(label);

    if (!item.isRemote.value_or(false)) {
        remove_ = new QPushButton(this);
        remove_->setObjectName(QStringLiteral("buttonRemove"));
        remove_->setFlat(true);
        remove_->setFixedSize(24, 24);
        remove_->setCursor(Qt::PointingHandCursor);
        remove_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("remove"), 14));
        remove_->setText(platform::IconGlyphs::text(QStringLiteral("remove")));
        remove_->setAccessibleName(Bundle::localized(QStringLiteral("delete")) + QLatin1Char(' ') + name);
        platform::Style::setRole(remove_, platform::Style::Role::Link);
        remove_->move(width - remove_->width(), 0);
        remove_->raise();
        connect(remove_, &QPushButton::clicked, this, &AttachmentPlace::removePressed);
    }
}
