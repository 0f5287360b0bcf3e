#pragma once

#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/SelectionHandlerFactory.h"
#include "site/Bundle.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The engine with the dependants' steps replaced by recorders: what the rules were told,
// when data-feed dependants were refreshed (on the test's clock), how often the extender
// conditions ran.
class HandlerEngine : public CreateFunc {
public:
    struct RulesCall {
        QString fieldId;
        QStringList values;
    };
    QList<RulesCall> rulesCalls;
    struct Refresh {
        QString fieldId;
        QDateTime at;
    };
    QList<Refresh> refreshes;
    int extenderConditionRuns = 0;

    void applyDynamicFormRules(const QString &fieldId, const QStringList &values) override
    {
        rulesCalls.append({fieldId, values});
    }
    void refreshNFeedChildren(const QString &fieldId) override
    {
        refreshes.append({fieldId, platform::Services::current().clock->now()});
    }
    void applyExtenderConditions(const QString &) override { ++extenderConditionRuns; }
};

// A field record that counts what the engine sends it.
class CountingRecord : public FieldRecord {
public:
    using FieldRecord::FieldRecord;
    int validationRuns = 0;
    int nFeedResets = 0;
    bool checkIfDynamicFieldsValid() override
    {
        ++validationRuns;
        return true;
    }
    void resetNFeedValues() override { ++nFeedResets; }
};

class HandlerFixture : public ::testing::Test {
protected:
    TestServices services;
    HandlerEngine engine;

    void SetUp() override { Bundle::setLanguage(QStringLiteral("en")); }
    void TearDown() override { Bundle::setLanguage({}); }

    static QStringList list(const std::vector<const char *> &utf8)
    {
        QStringList out;
        for (const char *text : utf8)
            out << QString::fromUtf8(text);
        return out;
    }

    static platform::Json parsed(const char *text)
    {
        bool ok = false;
        const platform::Json json = platform::Json::parse(QByteArray(text), &ok);
        EXPECT_TRUE(ok) << text;
        return json;
    }

    // A record of the kind placed on the form with its handler installed, as the form
    // builds it; the test then reports values through it as the field's widget does.
    std::shared_ptr<CountingRecord> field(const QString &kind, const QString &id, bool extender = false,
                                          FieldRecord *bundleRow = nullptr, const platform::Json &definition = {},
                                          bool numberOfTextField = false)
    {
        auto record = std::make_shared<CountingRecord>(id, definition, kind);
        engine.stackView->append(record);
        SelectionHandler::Capture capture;
        capture.engine = &engine;
        capture.fieldId = id;
        capture.isExtenderForm = extender;
        capture.bundleView = bundleRow;
        EXPECT_TRUE(SelectionHandlerFactory::install(*record, kind, capture, definition, numberOfTextField)) << kind.toStdString();
        return record;
    }

    // The four maps' entries for one field as compact JSON, "-" for no entry: REST,
    // web form, kept values, data feed.
    QStringList entries(const QString &id) const
    {
        QStringList out;
        for (const platform::Json *map : {&engine.dictionary, &engine.paramArrayWithWebApi, &engine.valuesAssignedByUser,
                                          &engine.nFeedStringFieldsValues})
            out << (map->contains(id) ? (*map)[id].toText() : QStringLiteral("-"));
        return out;
    }
    QString rest(const QString &id) const { return entries(id).at(0); }
    QString web(const QString &id) const { return entries(id).at(1); }
    QString kept(const QString &id) const { return entries(id).at(2); }
    QString feed(const QString &id) const { return entries(id).at(3); }

    QStringList rulesValues(int index = -1) const
    {
        if (engine.rulesCalls.isEmpty())
            return {QStringLiteral("<no call>")};
        return index < 0 ? engine.rulesCalls.last().values : engine.rulesCalls.at(index).values;
    }

    // Refreshes of id so far, as milliseconds after the test's start.
    QList<qint64> refreshTimes(const QString &id) const
    {
        QList<qint64> out;
        for (const HandlerEngine::Refresh &refresh : engine.refreshes)
            if (refresh.fieldId == id)
                out << start_.msecsTo(refresh.at);
        return out;
    }
    void advance(qint64 ms) { services.clock().advance(ms); }

    QString extenderList() const
    {
        platform::Json list = platform::Json::array();
        for (const platform::Json &entry : engine.dynamicFieldCloudParamArray)
            list.append(entry);
        return list.toText();
    }

private:
    QDateTime start_ = platform::Services::current().clock->now();
};

inline QString operator""_t(const char16_t *text, size_t size) { return QString(reinterpret_cast<const QChar *>(text), qsizetype(size)); }
