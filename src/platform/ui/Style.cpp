/*
 * Turns the named colours into one application-wide style sheet and palette, and lets widgets pick
 * their look by role. setRole() stores the role as a dynamic property, the sheet's attribute
 * selectors match it, and repolish() makes Qt match again after a change. install() sets the base
 * style once, calls apply() and ties it to the colour notifier, so a colour change rebuilds
 * palette and sheet together. The other helpers centre form columns, recolour images and fade
 * colours towards white, reading the named colours at the moment of the call.
 */
#include "platform/ui/Style.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Device.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NamedColorsNotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QBoxLayout>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace platform {

namespace {
// The selectors in styleSheet() spell this name out as text, so a rename here has to be made there
// too, or no role rule matches.
constexpr const char *styleRoleProperty = "kelvaronRole";
constexpr const char *errorProperty = "kelvaronError";

// Handed out by reference, so that install() sets the same flag that isInstalled() reads.
bool &styleInstalled()
{
    static bool on = false;
    return on;
}

QColor styleNamed(const char *name) { return NamedColors::color(QString::fromLatin1(name)); }

// An opaque colour becomes #rrggbb. That form has no room for transparency, so other colours are
// written as rgba() with the alpha on the 0 to 255 scale, as the washes in styleSheet() need.
QString css(const QColor &c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Works on a copy, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Qt matches property selectors when it polishes a widget, so a changed property shows only after
// the style has unpolished and polished the widget again.
void repolish(QWidget *widget)
{
    // A widget not polished yet reads its role when it is, before it is first shown or
    // measured; polishing it now as well would match the whole sheet twice, for every
    // widget of every screen built.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->update();
        return;
    }
    if (QStyle *style = widget->style()) {
        style->unpolish(widget);
        style->polish(widget);
    }
    widget->update();
}
} // namespace

// These strings are what the sheet's selectors compare with and what role() searches, so each must
// stay distinct and agree with the sheet. None gives an empty name, which no selector asks for, so
// setting it takes a role off again.
QString Style::roleName(Role role)
{
    switch (role) {
    case Role::None: return {};
    case Role::Screen: return QStringLiteral("screen");
    case Role::Primary: return QStringLiteral("primary");
    // The sheet has no rule for this name: the plain QPushButton rule already draws the outlined
    // look.
    case Role::Secondary: return QStringLiteral("secondary");
    case Role::Link: return QStringLiteral("link");
    case Role::Back: return QStringLiteral("back");
    case Role::Bare: return QStringLiteral("bare");
    case Role::Field: return QStringLiteral("field");
    case Role::Title: return QStringLiteral("title");
    case Role::Subtitle: return QStringLiteral("subtitle");
    case Role::Caption: return QStringLiteral("caption");
    case Role::Error: return QStringLiteral("error");
    case Role::FieldIcon: return QStringLiteral("fieldIcon");
    case Role::Card: return QStringLiteral("card");
    case Role::Filter: return QStringLiteral("filter");
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new role is left without a name.
    return {};
}

// Does nothing on a null widget. The property is written before repolish(), which makes the style
// read it.
void Style::setRole(QWidget *widget, Role role)
{
    if (!widget)
        return;
    widget->setProperty(styleRoleProperty, roleName(role));
    // A subclass of QWidget does not draw the sheet's background by itself; this attribute makes
    // Qt draw it for the roles that are filled areas.
    if (role == Role::Screen || role == Role::Field || role == Role::FieldIcon || role == Role::Card)
        widget->setAttribute(Qt::WA_StyledBackground);
    repolish(widget);
}

// Reverses roleName() by trying the roles in turn. A null widget, a missing property or an unknown
// string gives None. A new role has to join this list as well, or it reads back as None.
Style::Role Style::role(const QWidget *widget)
{
    const QString name = widget ? widget->property(styleRoleProperty).toString() : QString();
    for (Role r : {Role::Screen, Role::Primary, Role::Secondary, Role::Link, Role::Back, Role::Bare, Role::Field,
                   Role::Title, Role::Subtitle, Role::Caption, Role::Error, Role::FieldIcon, Role::Card, Role::Filter})
        if (!name.isEmpty() && roleName(r) == name)
            return r;
    return Role::None;
}

void Style::setError(QWidget *widget, bool error)
{
    // An unchanged state stops here, so repeated calls, for instance while the user types, cost no
    // repolish. A widget that never had the property counts as free of error.
    if (!widget || hasError(widget) == error)
        return;
    widget->setProperty(errorProperty, error);
    repolish(widget);
}

bool Style::hasError(const QWidget *widget) { return widget && widget->property(errorProperty).toBool(); }

// Both branches put the content in a row between two stretches and cap its width; the card branch
// also leaves free height above and below it. The layout passed in takes over the row.
void Style::addCentredColumn(QBoxLayout *layout, QWidget *content, int maxWidth, bool asCard)
{
    if (asCard && Device::isTablet()) {
        setRole(content, Role::Card);
        // Maximum makes the height hint the upper limit, so the card keeps its own height and the
        // stretches below take the rest.
        content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // The parent is read before the content enters the layout, so the content must already be
        // a child of the screen. Without a parent no ground is set.
        if (QWidget *screen = content->parentWidget()) {
            screen->setProperty("kelvaronGround", QStringLiteral("grey"));
            repolish(screen);
        }
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(content, 200);
        row->addStretch(1);
        // The card may be 32 wider on each side than a plain column: a maxWidth of 440 gives at
        // most 504.
        content->setMaximumWidth(maxWidth + 2 * 32);
        // Spare height is split one part above to two below, so the card sits above the middle:
        // 300 spare pixels become 100 and 200, if nothing else in the layout claims them.
        layout->addStretch(1);
        layout->addLayout(row);
        layout->addStretch(2);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setMaximumWidth(maxWidth);
    // The stretch factors share out what is left once the column is at its widest; on a
    // phone the column takes (almost) everything.
    row->addStretch(1);
    // The content asks for 200 of 202 parts. In a row 390 wide that is about 386, under the cap of
    // 440, so it nearly fills the row. In a row 1000 wide its share would be about 990; the cap
    // holds it at 440 and the stretches get 280 each.
    row->addWidget(content, 200);
    row->addStretch(1);
    layout->addLayout(row);
}

QColor Style::tint(const QString &colorName, qreal towardsWhite)
{
    return towardsWhiteBy(NamedColors::color(colorName), towardsWhite);
}

QColor Style::disabledLook(const QColor &color) { return towardsWhiteBy(color, 0.55); }

QColor Style::towardsWhiteBy(const QColor &c, qreal amount)
{
    const qreal t = qBound(0.0, amount, 1.0);
    return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                            float(c.blueF() + (1 - c.blueF()) * t));
}

QIcon Style::tintedIcon(const QString &imageName, const QString &colorName, const QSize &size)
{
    QPixmap pm = Images::findPixmap(imageName, size);
    // A painter cannot work on a null pixmap, so an image that is not found gives an empty icon.
    if (pm.isNull())
        return {};
    QPainter p(&pm);
    // SourceIn keeps the alpha of the pixels already there and replaces their colour, so the image
    // serves as a stencil. The colour ends up in the pixels: showing another one takes a new icon.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), pm.size()), NamedColors::color(colorName));
    return QIcon(pm);
}

// The button must not be null. The icon size repeats the pixmap's size, as the style's default
// icon size would otherwise decide how large the arrow is drawn.
void Style::makeBackButton(QAbstractButton *button)
{
    setRole(button, Role::Back);
    button->setIcon(tintedIcon(QStringLiteral("arrowForBackButtonColored"), QStringLiteral("MainColor"), QSize(20, 20)));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
}

// The plain rules have to come before the role rules: QPushButton:hover and QPushButton[role]
// weigh the same, and between equals the later one wins. A role overrides just what it names, so a
// primary button keeps the plain button's height. A focused line edit gains 1px of border and
// gives up 1px of padding (1 + 8 = 2 + 7), so its text does not jump.
QString Style::styleSheet()
{
    const QColor main = styleNamed("MainColor");
    const QColor header = styleNamed("HeaderTextColor");
    const QColor description = styleNamed("DescriptionTextColor");
    const QColor link = styleNamed("LinkColor");
    const QColor alert = styleNamed("AlertBackColor");
    const QColor surface = styleNamed("SurfaceColor");
    const QColor separator = styleNamed("SeparatorColor");
    // darker(125) divides the brightness by 1.25 and lighter(110) multiplies it by 1.1. The washes
    // are the main colour at 26 and 48 of 255, about 10% and 19%, so the ground shows through.
    const QColor pressed = main.darker(125);
    const QColor hover = main.lighter(110);
    const QColor disabled = disabledLook(main);
    const QColor wash = withAlpha(main, 26);
    const QColor washPressed = withAlpha(main, 48);

    // A sheet's min-height leaves out the border: 48 - 4 = 44, plus two borders of 2px, makes the
    // full control height. The filter pill adds up likewise, 30 + 2 * 1 = 32, and its radius of 16
    // is half of that. Chained arg() calls fill the lowest place markers still left, so the order
    // of the calls has to follow the numbering.
    QString s;
    // Push buttons: outlined by default, so no screen shows the desktop's grey bevel.
    s += QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: 2px solid %2; border-radius: %3px;"
             " min-height: %4px; padding: 0 18px; font-size: 16px; font-weight: 600; }"
             "QPushButton:hover { background-color: %5; }"
             "QPushButton:pressed { background-color: %6; }"
             "QPushButton:focus { border-color: %7; }"
             "QPushButton:disabled { color: %8; border-color: %8; }")
             .arg(css(surface), css(main))
             .arg(cornerRadius)
             .arg(controlHeight - 4)
             .arg(css(wash), css(washPressed), css(header), css(disabled));
    // The main action.
    s += QStringLiteral(
             "QPushButton[kelvaronRole=\"primary\"] { background-color: %1; color: #ffffff; border: 2px solid %1;"
             " font-weight: 700; }"
             "QPushButton[kelvaronRole=\"primary\"]:hover { background-color: %2; border-color: %2; }"
             "QPushButton[kelvaronRole=\"primary\"]:pressed { background-color: %3; border-color: %3; }"
             "QPushButton[kelvaronRole=\"primary\"]:focus { border-color: %4; }"
             "QPushButton[kelvaronRole=\"primary\"]:disabled { background-color: %5; border-color: %5;"
             " color: rgba(255, 255, 255, 210); }")
             .arg(css(main), css(hover), css(pressed), css(header), css(disabled));
    // The filters above a list: pills that wrap onto a second line rather than crowd.
    s += QStringLiteral(
             "QPushButton[kelvaronRole=\"filter\"] { background-color: %1; color: #ffffff; border: 1px solid %1;"
             " border-radius: 16px; min-height: 30px; max-height: 30px; padding: 0 12px; font-size: 13px;"
             " font-weight: 600; }"
             "QPushButton[kelvaronRole=\"filter\"]:hover { background-color: %2; border-color: %2; }"
             "QPushButton[kelvaronRole=\"filter\"]:pressed { background-color: %3; border-color: %3; }"
             "QPushButton[kelvaronRole=\"filter\"]:focus { border-color: %4; }"
             "QPushButton[kelvaronRole=\"filter\"]:disabled { background-color: %5; border-color: %5;"
             " color: rgba(255, 255, 255, 210); }")
             .arg(css(main), css(hover), css(pressed), css(header), css(disabled));
    // Texts that act, as buttons or as labels.
    s += QStringLiteral(
             "QPushButton[kelvaronRole=\"link\"] { background: transparent; border: none; color: %1;"
             " min-height: 32px; padding: 0 8px; font-size: 15px; font-weight: 600; }"
             "QPushButton[kelvaronRole=\"link\"]:hover, QPushButton[kelvaronRole=\"link\"]:focus {"
             " background-color: %2; }"
             "QPushButton[kelvaronRole=\"link\"]:pressed { color: %3; background-color: %4; }"
             "QLabel[kelvaronRole=\"link\"] { color: %1; font-size: 15px; font-weight: 600; padding: 6px 8px;"
             " border-radius: 8px; }"
             "QLabel[kelvaronRole=\"link\"]:focus { background-color: %2; }")
             .arg(css(link), css(wash), css(pressed), css(washPressed));
    // Keyed on a property of its own rather than a role, so it combines with any button role. A
    // bool property set to true matches the text "true".
    s += QStringLiteral("QPushButton[kelvaronUnderline=\"true\"] { text-decoration: underline; }");
    // The plain button shows focus through its border colour; with no border here, the wash has to
    // show it.
    s += QStringLiteral(
             "QPushButton[kelvaronRole=\"back\"] { background: transparent; border: none; color: %1;"
             " min-height: 36px; padding: 0 10px 0 4px; font-size: 16px; font-weight: 600; text-align: left;"
             " border-radius: 8px; }"
             "QPushButton[kelvaronRole=\"back\"]:hover, QPushButton[kelvaronRole=\"back\"]:focus {"
             " background-color: %2; }"
             "QPushButton[kelvaronRole=\"back\"]:pressed { background-color: %3; }")
             .arg(css(main), css(wash), css(washPressed));
    // Line edits: a box of their own unless a field draws one around them.
    s += QStringLiteral(
             "QLineEdit { background-color: %1; border: 1px solid %2; border-radius: 8px;"
             " padding: 8px 10px; font-size: 15px; selection-background-color: %3; selection-color: #ffffff; }"
             "QLineEdit:focus { border: 2px solid %3; padding: 7px 9px; }"
             "QLineEdit[kelvaronRole=\"bare\"], QLineEdit[kelvaronRole=\"bare\"]:focus {"
             " background: transparent; border: none; padding: 0; font-size: 16px; }"
             "QFrame[kelvaronRole=\"field\"] { background-color: %1; border-radius: %4px; }")
             .arg(css(surface), css(separator.darker(115)), css(main))
             .arg(cornerRadius);
    // Texts.
    s += QStringLiteral(
             "QLabel[kelvaronRole=\"title\"] { color: %1; font-size: %4px; font-weight: 700; }"
             "QLabel[kelvaronRole=\"subtitle\"] { color: %2; font-size: 15px; }"
             "QLabel[kelvaronRole=\"caption\"] { color: %2; font-size: 13px; }"
             "QLabel[kelvaronRole=\"error\"] { color: %3; font-size: 13px; font-weight: 500; }")
             .arg(css(header), css(description), css(alert))
             .arg(titleFontSize);
    // The grey rule asks for two attributes and so outweighs the plain screen rule. A screen keeps
    // the surface colour until its ground property is set, as addCentredColumn() does for a card.
    s += QStringLiteral("QWidget[kelvaronRole=\"screen\"] { background-color: %1; }"
                        "QWidget[kelvaronRole=\"screen\"][kelvaronGround=\"grey\"] { background-color: %2; }"
                        "QWidget[kelvaronRole=\"card\"] { background-color: %1; border: 1px solid %3;"
                        " border-radius: 18px; }")
             .arg(css(surface), css(styleNamed("ScreenBackgroundColor")), css(separator));
    s += QStringLiteral(
             "QLabel[kelvaronRole=\"fieldIcon\"] { background-color: %1; border-radius: 8px; }"
             "QLabel[kelvaronRole=\"fieldIcon\"]:focus { background-color: %2; }")
             .arg(css(main), css(header));
    s += QStringLiteral(
             "QProgressBar { background-color: %1; border: none; border-radius: 2px; }"
             "QProgressBar::chunk { background-color: %2; border-radius: 2px; }")
             .arg(css(separator), css(main));
    // Scroll bars as a phone shows them: a thin rounded handle over no groove. The desktop
    // style's groove is a gradient the size of the list, drawn again whenever the list grows.
    s += QStringLiteral(
             "QScrollBar { background: transparent; border: none; margin: 0; }"
             "QScrollBar:vertical { width: %3px; }"
             "QScrollBar:horizontal { height: %3px; }"
             "QScrollBar::handle { background-color: %1; border-radius: %4px; }"
             "QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: %2; }"
             "QScrollBar::handle:vertical { min-height: 32px; }"
             "QScrollBar::handle:horizontal { min-width: 32px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
             .arg(css(withAlpha(description, 110)), css(withAlpha(description, 190)))
             .arg(scrollBarWidth)
             .arg(scrollBarWidth / 2);
    s += QStringLiteral("QToolTip { color: #ffffff; background-color: %1; border: none; padding: 4px 8px; }")
             .arg(css(header));
    return s;
}

// The palette serves what no sheet rule covers and widgets that paint themselves from palette().
// It starts from the current palette, so entries not set here keep their values. Setting the sheet
// restyles the whole application, so this is meant for colour changes, not for single widgets.
void Style::apply()
{
    QPalette palette = QApplication::palette();
    const QColor surface = styleNamed("SurfaceColor");
    // Without a colour group, setColor() writes the active, inactive and disabled colours alike.
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, styleNamed("ScreenBackgroundColor"));
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::WindowText, styleNamed("TitleTextColor"));
    palette.setColor(QPalette::Text, styleNamed("TitleTextColor"));
    palette.setColor(QPalette::ButtonText, styleNamed("MainColor"));
    palette.setColor(QPalette::Highlight, styleNamed("MainColor"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, styleNamed("DescriptionTextColor"));
    palette.setColor(QPalette::Link, styleNamed("LinkColor"));
    palette.setColor(QPalette::ToolTipBase, styleNamed("HeaderTextColor"));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(palette);
    qApp->setStyleSheet(styleSheet());
}

void Style::install()
{
    Accessibility::install();
    // The call above runs each time; the rest runs once and needs a QApplication, as a plain
    // QCoreApplication has no style or palette. Without one the flag stays false, so a later call
    // can still do the work.
    if (styleInstalled() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    styleInstalled() = true;
    // Without this, a font a screen sets after its widget was first styled is lost when
    // the widget moves to another parent (Qt restores the font it had before the style
    // sheet); with it, style-sheet fonts and colours are inherited like set ones.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    Fonts::overrideSystemFonts();
    // One base style on every desktop, so the look does not depend on the desktop's theme.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Runs after setStyle(), so that apply() builds on the palette in force under the new base
    // style.
    apply();
    // With qApp as the context object the connection ends with the application, so apply() is not
    // called after it is gone.
    QObject::connect(NamedColors::notifier(), &NamedColorsNotifier::changed, qApp, [] { apply(); });
}

bool Style::isInstalled() { return styleInstalled(); }

} // namespace platform
