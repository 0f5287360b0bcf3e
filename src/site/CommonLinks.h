#pragma once

#include "site/UserInfo.h"

#include <QString>

#include <memory>

class Common;

// The addresses the app builds from the signed-in site: links of site HTML made usable
// outside the site, and the icons of request types.
class CommonLinks {
public:
    explicit CommonLinks(const Common &common);
    explicit CommonLinks(std::shared_ptr<UserInfo> entityInfo);

    // The fragment with every relative link (<a href>) and image (<img src>) resolved
    // against the site address; images also ask for the small PNG form. Absolute
    // addresses, fragments ("#..."), empty values, "mailto:" and "data:" stay as they are.
    // The text comes back unchanged when nothing is to be resolved or no site is stored.
    QString absolutizeHtmlLinks(const QString &html) const;

    // The address of a request type's icon; empty without a stored site or an avatar id.
    QString requestTypeIconURL(const QString &avatarId) const;

private:
    QString siteAddress() const;
    std::shared_ptr<UserInfo> entityInfo_;
};
