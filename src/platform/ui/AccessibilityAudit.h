#pragma once

#include <QStringList>

class QWidget;

namespace platform {

// What a screen reader would meet unnamed on a window: a control or field (anything that
// takes the focus or is pressed) without a role or a name, and a picture without a name
// that is not marked decorative. A name made only of icon-font glyphs is no name. Used
// by the tests and the screen tour's accessibility walk.
class AccessibilityAudit {
public:
    // One line per problem: class, object name, role and what it shows.
    static QStringList unnamed(QWidget *window);
};

} // namespace platform
