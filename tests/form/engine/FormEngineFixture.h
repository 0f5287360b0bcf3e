#pragma once

#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldViewMakers.h"
#include "platform/core/Json.h"
#include "support/TestServices.h"

#include <QHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A record that remembers what the factory built it from and answers the add-on check as
// told, counting the questions.
class ProbeRecord : public FieldRecord {
public:
    explicit ProbeRecord(const FieldViewMakers::Request &request)
        : FieldRecord(request.fieldId, request.field, request.kind), request(request)
    {
    }
    // A text record's default is its first value, as the text fields do.
    void applyInitialValue(bool notify) override
    {
        if (request.defaultObject && selection)
            setValue(platform::Json(*request.defaultObject), notify);
    }
    bool checkIfDynamicFieldsValid() override
    {
        ++checks;
        return valid;
    }
    FieldViewMakers::Request request;
    bool valid = true;
    int checks = 0;
};

// The engine with the add-ons' parsers replaced by what a test sets: the footer panel's rules
// and whether conditions hide a field; the data-feed mapping gives the kinds a test names.
class LayoutEngine : public CreateFunc {
public:
    QHash<QString, QList<platform::Json>> panelRules;
    QList<platform::Json> parsedPanels;
    bool conditionsHide = false;
    QList<QList<platform::Json>> askedConditions;
    QHash<QString, QString> feedKinds;

    QHash<QString, QList<platform::Json>> parseExtenderConditions(const platform::Json &panel) override
    {
        parsedPanels.append(panel);
        return panelRules;
    }
    bool isHiddenByExtenderConditions(const QList<platform::Json> &conditions) override
    {
        askedConditions.append(conditions);
        return conditionsHide;
    }
    platform::Json mapNFeedWidgetType(const std::optional<platform::Json> &configuration, const QString &fieldId,
                                      const QList<platform::Json> &requestTypeFields,
                                      const platform::Json &fieldRecord) override
    {
        Q_UNUSED(requestTypeFields)
        if (!configuration || !feedKinds.contains(fieldId))
            return fieldRecord;
        platform::Json mapped = fieldRecord;
        mapped.set("fieldType", platform::Json(feedKinds.value(fieldId)));
        return mapped;
    }
};

// An engine on a fresh store whose records are probes (the attachment field keeps its own
// record class), on a cloud or a server site.
class FormEngineFixture : public ::testing::Test {
protected:
    static constexpr const char *kCloud = "https://acme.atlassian.net";
    static constexpr const char *kServer = "https://desk.example.com";

    FormEngineFixture()
    {
        services.settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
        engine = std::make_unique<LayoutEngine>();
        const QStringList views{
            QStringLiteral("textFieldView"), QStringLiteral("textViewView"),  QStringLiteral("numberTextField"),
            QStringLiteral("singleSelect"),  QStringLiteral("multiSelect"),   QStringLiteral("checkBox"),
            QStringLiteral("radioBox"),      QStringLiteral("datePicker"),    QStringLiteral("userPicker"),
            QStringLiteral("singleUserPicker"), QStringLiteral("labelPicker"), QStringLiteral("cascadingPicker")};
        for (const QString &view : views)
            makers.install(view, [](const FieldViewMakers::Request &request) {
                return std::make_shared<ProbeRecord>(request);
            });
        engine->viewMakers = &makers;
        onSite(kServer);
    }

    void onSite(const char *url, const std::optional<QString> &version = std::nullopt)
    {
        engine->entityInfo->url = QString::fromLatin1(url);
        engine->entityInfo->jira_version = version;
    }

    static platform::Json parsed(const char *text)
    {
        bool ok = false;
        const platform::Json json = platform::Json::parse(QByteArray(text), &ok);
        EXPECT_TRUE(ok) << text;
        return json;
    }

    ProbeRecord *probe(int position) const
    {
        return dynamic_cast<ProbeRecord *>(engine->stackView->at(position).get());
    }

    QStringList ids() const
    {
        QStringList out;
        for (const auto &record : engine->records())
            out << record->id();
        return out;
    }

    TestServices services;
    FieldViewMakers makers;
    std::unique_ptr<LayoutEngine> engine;
};
