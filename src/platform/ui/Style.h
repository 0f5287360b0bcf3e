#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QIcon;
class QSize;
class QWidget;

namespace platform {

// The one look of the app, drawn from the named colours and the app's font: a style sheet
// and palette for the whole application, and roles that a screen gives its controls
// (setRole) instead of colouring them itself. When a named colour changes, everything
// styled here follows at once.
class Style {
public:
    enum class Role {
        None,
        Screen,       // the ground of a screen: the surface colour
        Primary,      // the main action: filled with "MainColor", white bold text
        Secondary,    // a second action: outlined in "MainColor"
        Link,         // a tappable text, in "LinkColor"
        Back,         // the back button of a screen without a navigation bar
        Bare,         // a line edit inside a field of its own: no frame
        Field,        // the box of a field: surface, rounded
        Title,        // the heading of a screen
        Subtitle,     // the line under a heading
        Caption,      // small secondary text
        Error,        // what went wrong with a field, in "AlertBackColor"
        FieldIcon,    // the icon square of a field, in "MainColor"
        Card,         // a form lifted off the ground of a wide screen
        Filter,       // a small pill that opens a list's filter: "MainColor", white text
    };

    // Metrics of the style (logical pixels).
    static constexpr int controlHeight = 48;
    static constexpr int cornerRadius = 10;
    // Wide enough to take with a mouse, narrow enough to leave a phone-wide list its text.
    static constexpr int scrollBarWidth = 8;
    static constexpr int screenMargin = 24;
    // Forms keep a readable width on a tablet's wide screen.
    static constexpr int formMaxWidth = 440;
    // A screen's heading, in bold. A mark set beside a heading takes this size too: every
    // further size or weight is one more face to load before a screen can show.
    static constexpr int titleFontSize = 24;

    // Applies the style to the application (once; later calls do nothing) and installs
    // the accessibility roles of the platform's controls.
    static void install();
    static bool isInstalled();

    static void setRole(QWidget *widget, Role role);
    static Role role(const QWidget *widget);
    static QString roleName(Role role);

    // A field's error state: its box drawn in "AlertBackColor".
    static void setError(QWidget *widget, bool error);
    static bool hasError(const QWidget *widget);

    // Puts content into layout as a centred column: the full width on a phone, at most
    // maxWidth wide on a wider screen. With asCard, a tablet shows the column as a card
    // of its own height on the screen's grey ground (content's parent is the screen).
    static void addCentredColumn(QBoxLayout *layout, QWidget *content, int maxWidth = formMaxWidth,
                                 bool asCard = false);

    // A named image recoloured in a named colour (a glyph-like image: its shape counts).
    static QIcon tintedIcon(const QString &imageName, const QString &colorName, const QSize &size);
    // The back button of a screen without a navigation bar: the coloured arrow and title.
    static void makeBackButton(QAbstractButton *button);

    // The style sheet of the current named colours.
    static QString styleSheet();
    // A colour by name, mixed with white by amount (0 = the colour, 1 = white).
    static QColor tint(const QString &colorName, qreal towardsWhite);
    // What a control that cannot be used now shows instead of its colour: faded towards white.
    static QColor disabledLook(const QColor &color);

private:
    static void apply();
    static QColor towardsWhiteBy(const QColor &color, qreal amount);
};

} // namespace platform
