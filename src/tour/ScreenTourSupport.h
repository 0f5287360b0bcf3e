#pragma once

// What the tour's stops share: short helpers and the signed-in session the driver keeps.

#include "DemoSession.h"
#include "ScreenTour.h"

#include "app/FLApplication.h"
#include "platform/core/UserDefaults.h"

#include "session/TextFieldsDesign.h"
#include "site/Bundle.h"
#include "site/Common.h"

#include <QLineEdit>
#include <QTest>

namespace tour {
inline QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

inline QString slug(const QString &s)
{
    QString out;
    for (const QChar c : s.toLower())
        out += c.isLetterOrNumber() ? c : u'-';
    while (out.contains(QStringLiteral("--")))
        out.replace(QStringLiteral("--"), QStringLiteral("-"));
    return out;
}

inline void typeInto(TextFieldsDesign *field, const QString &value) { DemoSession::typeInto(field, value); }

// The signed-in site taken for a cloud site while it lives: the add-on rules of form fields
// run on cloud sites only.
class AsCloudSite {
public:
    explicit AsCloudSite(const QString &cloudUrl) : signedInSite_(common_.entityInfo->url)
    {
        common_.entityInfo->url = cloudUrl;
    }
    ~AsCloudSite() { common_.entityInfo->url = signedInSite_; }
    AsCloudSite(const AsCloudSite &) = delete;
    AsCloudSite &operator=(const AsCloudSite &) = delete;

private:
    Common common_;
    std::optional<QString> signedInSite_;
};
} // namespace tour

