#pragma once

#include "support/SiteTest.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/UserInfo.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTest>

#include <optional>
#include <string>

// A REST test against the fake site: the stored site record is set through the real store,
// handlers are tied to `context`, and the log file of the test's own folder can be read.
class RestSiteTest : public SiteTest {
protected:
    void TearDown() override
    {
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    static void storeSite(const QString &url, const std::optional<QString> &version = std::nullopt)
    {
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->url = url;
        info->jira_version = version;
        store.saveContext();
    }

    template <typename P>
    static bool settled(const P &promise)
    {
        return QTest::qWaitFor([&] { return !promise.isPending(); }, 10000);
    }

    static QString logText()
    {
        QFile file(LogFile::shared().currentLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    // Entries of the log file, split at their three line feeds.
    static QStringList logEntries()
    {
        QStringList entries = logText().split(QStringLiteral("\n\n\n"), Qt::SkipEmptyParts);
        return entries;
    }

    static std::string path(const std::string &target) { return target.substr(0, target.find('?')); }

    QObject context;
};
