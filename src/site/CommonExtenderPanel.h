#pragma once

#include "platform/core/Json.h"

#include <QHash>
#include <QList>
#include <QString>

// The dynamic-form definition that the extender add-on embeds in the footer panel of a
// server site's create page. Only reads: it shows nothing and needs no site record.
class CommonExtenderPanel {
public:
    using Rules = QHash<QString, QList<platform::Json>>;

    // The rules of the panel's definition by dependent field id, in document order (by form
    // entry, then option, then place in "relatedFields"): each "relatedFields" entry as the
    // add-on wrote it, plus "parentFieldDependentID", the "fieldId" of its form entry (null
    // when that is no text). An entry without a text "fieldId" is left out. A panel without
    // "html", without the element "intensoExtenderJson" or whose text is not a definition
    // gives no rules; nothing is reported, as the form works without them.
    static Rules parseExtenderConditions(const platform::Json &panel);

    // The text of the embedded definition: trimmed, inner runs of white space one blank;
    // empty without the element.
    static QString definitionText(const QString &html);
};
