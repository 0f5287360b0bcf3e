/*
 * Gives each test a fresh signed-in site and an empty form list, in English, with a US calendar in
 * UTC and no animations. A test puts rows in with place(), finds their widgets with rowOf() and
 * reads from reports what the rows sent. The overrides are process-wide, so TearDown() has to undo
 * what the next test must not inherit.
 */
#pragma once

#include "support/FormListWindow.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"

#include "form/engine/FieldRecordList.h"
#include "form/fields/text/DatePicker.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CoreDataStack.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Form rows on a phone-wide list inside a window, on a signed-in cloud or server site, with
// what each row reported to the engine written down.
class FieldViewsFixture : public ::testing::Test, protected FormListWindow {
protected:
    static constexpr const char *kCloud = "https://acme.atlassian.net";
    static constexpr const char *kServer = "https://desk.example.com";

    void SetUp() override
    {
        services = std::make_unique<TestServices>();
        // The host of kCloud ends in this suffix and the host of kServer does not.
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
        platform::Animations::setEnabled(false);
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        Bundle::setLanguage(QStringLiteral("en"));
        signInTo(QString::fromLatin1(kCloud));
        DatePicker::setDeviceCalendar(QLocale(QStringLiteral("en_US")), QTimeZone::utc());
        app = std::make_unique<platform::Application>();
        showFormList();
    }

    // The order matters: the base class's members are destroyed after this class's own, so without
    // closeFormList() first the window would outlive app.
    void TearDown() override
    {
        closeFormList();
        app.reset();
        DatePicker::setDeviceCalendar(std::nullopt, std::nullopt);
        platform::Device::setIdiomOverride(std::nullopt);
        CoreDataStack::closeAll();
        services.reset();
    }

    static void signInTo(const QString &url)
    {
        CoreDataStack store;
        Common common(store);
        common.entityInfo->url = url;
        store.saveContext();
    }

    // Shows record as the form's next row and installs a recording value handler.
    template <typename R>
    std::shared_ptr<R> place(std::shared_ptr<R> record)
    {
        // The handler goes in after the record has joined the list, and the events are run last,
        // so that queued layout work is done before a test calls rowOf().
        records.append(record);
        record->installSelection([this](const platform::Json &value) { reports.append(value); });
        QCoreApplication::processEvents();
        return record;
    }

    // The row widget of record as it is on screen.
    template <typename W = QWidget>
    W *rowOf(const FieldRecord *record)
    {
        // A row's widget is looked up by an object name equal to its record's id.
        return UiDriver::findByName<W>(table->viewport(), record->id());
    }

    platform::AlertController *waitForAlert()
    {
        // Stays null when no alert appears within three seconds, so the caller must check it.
        platform::AlertController *alert = nullptr;
        (void)QTest::qWaitFor([&] { return (alert = platform::AlertController::topAlert(window.get())) != nullptr; }, 3000);
        return alert;
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

    std::unique_ptr<TestServices> services;
    std::unique_ptr<platform::Application> app;
    // Values of all placed rows in order of arrival, without a mark of which row sent them.
    QList<platform::Json> reports;
};
