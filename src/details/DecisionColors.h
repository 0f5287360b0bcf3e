#pragma once

#include <QColor>
#include <QString>

#include <utility>

// The look of an activity entry's decision line: (text colour, background colour) by the
// decision, in any letter case.
class DecisionColors {
public:
    DecisionColors() = delete;

    static std::pair<QColor, QColor> decisionColors(const QString &decision);
};
