#pragma once

#include "site/RestApi.h"

#include <QString>

// The help centre's search over the whole site: knowledge-base articles one page at a
// time, and request types. Each search goes out when called and hands back the site's JSON
// unchanged (highlight markers included); what it means on screen is the caller's.
//
// The typed text is sent as one query value, encoded whole: "R&D", "C++" or "a+b" reach the
// site as typed and cannot add parameters of their own.
class KbRestApi : public RestApi {
public:
    static constexpr int serverPageSize = 20;
    static constexpr int cloudPageSize = 50;
    static constexpr int requestTypeLimit = 10;

    // page: on a server site the page number (from 1, pages of serverPageSize); on a cloud
    // site the offset of the first article wanted (from 0). The article search carries the
    // header the site's experimental knowledge-base resources ask for.
    RestPromise getKBArticles(QObject *context, const QString &page, const QString &searchText) const;
    // At most requestTypeLimit request types of any portal of the site.
    RestPromise getRequestTypes(QObject *context, const QString &searchText) const;

    static QString serverArticlePath()
    {
        return QStringLiteral("/rest/servicedesk/knowledgebase/latest/articles/shared/search");
    }
    static QString cloudArticlePath() { return QStringLiteral("/rest/servicedeskapi/knowledgebase/article"); }
    static QString requestTypeSearchPath() { return QStringLiteral("/rest/servicedesk/search/1/search/request-type"); }

private:
    RestPromise send(RestCall &call, const QString &site) const;
};
