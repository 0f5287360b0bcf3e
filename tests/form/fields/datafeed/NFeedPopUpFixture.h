#pragma once

#include "session/RestSiteTest.h"
#include "support/JsonText.h"
#include "support/UiDriver.h"

#include "form/fields/datafeed/NFeedChoicePopUp.h"
#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"
#include "platform/ui/Animations.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/SearchView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>
#include <string>

// A data-feed choice list pushed on a navigation as the form pushes it, asking the fake
// site over loopback; read as the user sees it.
class NFeedPopUpFixture : public RestSiteTest {
protected:
    static constexpr const char *kOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        storeSite(serverUrl());
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        window.reset();
        RestSiteTest::TearDown();
    }

    // The field's identifiers for a widget, with the form's values and the parents given.
    static platform::Json fieldData(const char *widget, const char *values = nullptr, const char *parents = "[]")
    {
        std::string feed = std::string(R"({"widgetConfiguration":{"widgetType":")") + widget
                           + R"("},"directParentIds":)" + parents;
        if (values)
            feed += std::string(R"(,"nFeedFieldsValues":)") + values;
        return parsed(R"({"fieldId":"customfield_1","projectId":"10000","requestTypeId":"7","label":"Load",)"
                      R"("nFeedData":)" + feed + "}}");
    }

    // Pushed and shown, its first load settled.
    template <class PopUp>
    PopUp *push(PopUp *popUp)
    {
        navigation->pushViewController(popUp, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return popUp->tableView() && popUp->tableView()->isVisible(); }));
        EXPECT_TRUE(settle(popUp));
        return popUp;
    }

    static bool settle(NFeedChoicePopUp *popUp)
    {
        return QTest::qWaitFor([&] { return !popUp->isLoading(); }, 10000);
    }

    // Typed into the bar's search field, then the pause it waits for.
    void search(NFeedChoicePopUp *popUp, const QString &typed)
    {
        QLineEdit *bar = popUp->searchView()->searchBar();
        if (!bar->text().isEmpty()) {
            // Emptied as a user empties it.
            bar->setFocus();
            bar->selectAll();
            QTest::keyClick(bar, Qt::Key_Backspace);
        }
        if (!typed.isEmpty())
            UiDriver::type(bar, typed);
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
    }

    static NFeedTextViewTableViewCell *cell(NFeedChoicePopUp *popUp, int row)
    {
        return qobject_cast<NFeedTextViewTableViewCell *>(popUp->tableView()->cellForRow({0, row}));
    }

    // What each row shows, as its text reads.
    static QStringList shownTexts(NFeedChoicePopUp *popUp)
    {
        QStringList texts;
        for (int row = 0; row < popUp->tableView()->numberOfRows(0); ++row) {
            NFeedTextViewTableViewCell *c = cell(popUp, row);
            texts.append(c ? QTextDocumentFragment::fromHtml(c->textView()->text()).toPlainText() : QStringLiteral("?"));
        }
        return texts;
    }

    static QList<bool> ticks(NFeedChoicePopUp *popUp)
    {
        QList<bool> marks;
        for (int row = 0; row < popUp->tableView()->numberOfRows(0); ++row)
            marks.append(cell(popUp, row) && cell(popUp, row)->isChecked());
        return marks;
    }

    static NFeedSelectDataHolder option(const char *id, const char *label)
    {
        NFeedSelectDataHolder o;
        o.id = QString::fromUtf8(id);
        o.singleLabel = QString::fromUtf8(label);
        return o;
    }

    std::unique_ptr<platform::Window> window;
    platform::NavigationController *navigation = nullptr;
};
