/*
 * Draws one announcement banner and handles its closing. The constructor builds the icon, text and
 * remove button once, and the setters fill them in afterwards. The border colour's name is kept so
 * that the whole style sheet can be rebuilt whenever it changes. The id given when the banner is
 * made closable is also the one that closing stores, so the owner has to set the site, and the
 * stack where there is one, before the user can click.
 */
#include "portals/AnnouncementView.h"

#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "portals/ClosedAnnouncements.h"
#include "site/Bundle.h"
#include "ui/ReadMoreTextView.h"
#include "ui/WebviewController.h"

#include <QHash>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QColor announcementViewNamed(const QString &name) { return platform::NamedColors::color(name); }

QColor alertTextColor()
{
    // A fixed orange stands in when the palette gives no valid colour for the name, so the text
    // and the remove mark still have one.
    const QColor c = announcementViewNamed(QStringLiteral("AlertBackColor"));
    return c.isValid() ? c : QColor(QStringLiteral("#FF9500"));
}

} // namespace

AnnouncementView::AnnouncementView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("announcementView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    containerView = new QWidget(this);
    containerView->setObjectName(QStringLiteral("containerView"));
    // Lets the style sheet set in restyle paint this widget's background and border.
    containerView->setAttribute(Qt::WA_StyledBackground, true);
    outer->addWidget(containerView);

    auto *row = new QHBoxLayout(containerView);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(10);

    alertImage = new QLabel(containerView);
    alertImage->setObjectName(QStringLiteral("alertImage"));
    alertImage->setFixedSize(24, 24);
    row->addWidget(alertImage, 0, Qt::AlignTop);

    textViewAlertDesription = new ReadMoreTextView(containerView);
    textViewAlertDesription->setObjectName(QStringLiteral("textViewAlertDesription"));
    textViewAlertDesription->setShouldTrim(false);
    textViewAlertDesription->setTextContainerInset(QMarginsF());
    textViewAlertDesription->setLineFragmentPadding(0);
    textViewAlertDesription->setTextColor(alertTextColor());
    textViewAlertDesription->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(textViewAlertDesription, 1);
    connect(textViewAlertDesription, &ReadMoreTextView::linkActivated, this, [](const QString &link) {
        // Web, mail and telephone links open on the desktop, as far as its door lets them.
        // The site's HTML is no link into the app: handed to the app's own link handling,
        // it could set the site or the request a later screen opens.
        platform::DesktopHandoff::openOnDesktop(QUrl(link, QUrl::StrictMode));
    });

    removeButton = new QPushButton(containerView);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setFixedSize(30, 30);
    // A 30-point target around a lighter mark.
    removeButton->setIconSize(QSize(18, 18));
    removeButton->setIcon(QIcon(platform::IconGlyphs::pixmap(QStringLiteral("remove"), QSize(18, 18), alertTextColor())));
    removeButton->setFlat(true);
    removeButton->setCursor(Qt::PointingHandCursor);
    removeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    removeButton->setAccessibleName(Bundle::localizedString(QStringLiteral("closeAnnouncement")));
    removeButton->hide();
    connect(removeButton, &QPushButton::clicked, this, &AnnouncementView::removeAnnouncement);
    row->addWidget(removeButton, 0, Qt::AlignTop);

    // No border colour has been given yet, so this first pass uses the separator colour;
    // setBorderColor runs it again.
    restyle();
}

void AnnouncementView::setClosable(qint64 id)
{
    // An id of 0 also takes the close away again: it hides the button and makes removeAnnouncement
    // return early.
    removeTag_ = id;
    removeButton->setVisible(id != 0);
}

void AnnouncementView::setIcon(const QString &imageName)
{
    alertImage->setPixmap(platform::Images::pixmap(imageName, QSize(24, 24)));
    // The picture says what kind of news the banner brings, which its colour says only to the eye.
    static const QHash<QString, QString> kinds{{QStringLiteral("dangerAlert"), QStringLiteral("announcementKindAlert")},
                                               {QStringLiteral("warningAlert"), QStringLiteral("announcementKindWarning")},
                                               {QStringLiteral("infoAlert"), QStringLiteral("announcementKindInformation")}};
    // An image outside the table, such as "announcement", is read out as a plain notice.
    alertImage->setAccessibleName(
        Bundle::localizedString(kinds.value(imageName, QStringLiteral("announcementKindNotice"))));
}

void AnnouncementView::setBorderColor(const QString &colorName)
{
    borderColorName_ = colorName;
    restyle();
}

void AnnouncementView::setText(const platform::AttributedString &text, const QFont *font)
{
    // The banner's own colour (and, when given, font) win over what the site's HTML set,
    // as a text view's colour does; links keep their look.
    platform::AttributedString styled = text;
    QTextCharFormat look;
    look.setForeground(alertTextColor());
    // FontPropertiesAll writes every font property, not just those set explicitly on the font, so
    // a size or weight from the HTML gives way too.
    if (font)
        look.setFont(*font, QTextCharFormat::FontPropertiesAll);
    // The ranges come from the untouched text while the copy is changed, so merging cannot disturb
    // the loop.
    for (const QTextLayout::FormatRange &range : text.formats()) {
        QTextCharFormat f = look;
        // A merge changes only the properties its format holds, so without a foreground the link
        // keeps its own colour and still takes the font.
        if (range.format.isAnchor())
            f.clearForeground();
        styled.mergeFormat(range.start, range.length, f);
    }
    // Plain text has no ranges and skips the loop, so it gets the look in one piece.
    if (text.formats().isEmpty())
        styled.mergeFormat(0, styled.length(), look);
    if (font)
        textViewAlertDesription->setTextFont(*font);
    textViewAlertDesription->setAttributedText(styled);
    textViewAlertDesription->setAccessibleName(styled.string());
}

void AnnouncementView::restyle()
{
    const QColor border = borderColorName_.isEmpty() ? announcementViewNamed(QStringLiteral("SeparatorColor")) : announcementViewNamed(borderColorName_);
    // The #containerView selector keeps the box to this widget; a bare declaration would also
    // reach the icon, text and button inside it.
    containerView->setStyleSheet(QStringLiteral("#containerView { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                     .arg(announcementViewNamed(QStringLiteral("AlertWarningBackColor")).name(), border.name()));
}

void AnnouncementView::removeAnnouncement()
{
    if (removeTag_ == 0)
        return;
    ClosedAnnouncements::add(site, removeTag_);
    const qint64 id = removeTag_;
    if (stackView)
        stackView->removeArrangedSubview(this);
    // Takes the banner off the screen at once, even when no stack was set, since the deletion
    // below comes later.
    setParent(nullptr);
    emit announcementRemoved(id);
    // This runs inside the remove button's own clicked signal, so deleting at once would destroy
    // the button while it is still emitting.
    deleteLater();
}
