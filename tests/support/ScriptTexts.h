#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

#include <vector>

#include "platform/ui/AttributedString.h"

// Long texts of every script a description may hold (each repeated past its length), for
// the sweeps of the views that cut text: a cut inside a character, or a toggle drawn where
// a tap cannot find it, shows in one of these first.
struct ScriptText {
    const char *what;
    QString text;
};

// A toggle or link in a colour of its own, so that a sweep finds it where the user sees it.
inline platform::AttributedString scriptTextToggle(const QString &text, const QFont &font)
{
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    f.setForeground(QColor(255, 0, 0));
    return platform::AttributedString(text, f);
}

inline QString scriptTextRepeated(const QString &piece, int length)
{
    QString out;
    while (out.size() < length)
        out += piece;
    return out;
}

inline std::vector<ScriptText> scriptTexts()
{
    return {
        {"Latin", scriptTextRepeated(u"Ask for a new laptop or a second screen for your work. "_qs, 1500)},
        {"emoji with modifiers and joiners",
         scriptTextRepeated(u"team \U0001F469\U0001F3FD\u200D\U0001F4BB\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F44D\U0001F3FF "_qs, 1500)},
        {"flags", scriptTextRepeated(u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EF\U0001F1F5 trip "_qs, 1500)},
        {"combining marks", scriptTextRepeated(u"e\u0301\u0323a\u0308\u0304o\u0302\u0303 Vie\u0323\u0302t "_qs, 1500)},
        {"Hebrew", scriptTextRepeated(u"\u05D1\u05E7\u05E9\u05D4 \u05DC\u05DE\u05D7\u05E9\u05D1 \u05E0\u05D9\u05D9\u05D3 \u05D7\u05D3\u05E9 \u05DC\u05E2\u05D1\u05D5\u05D3\u05D4 "_qs, 1500)},
        {"Arabic", scriptTextRepeated(u"\u0637\u0644\u0628 \u062D\u0627\u0633\u0648\u0628 \u0645\u062D\u0645\u0648\u0644 \u062C\u062F\u064A\u062F \u0644\u0644\u0639\u0645\u0644 "_qs, 1500)},
        {"mixed directions", scriptTextRepeated(u"\u05D1\u05E7\u05E9\u05D4 VPN access \u05DC\u05DE\u05D7\u05E9\u05D1 laptop 42 "_qs, 1500)},
        {"10,000 characters", scriptTextRepeated(u"Orders placed by noon go out today. "_qs, 10000)},
    };
}
