#pragma once

#include "NFeedPopUpFixture.h"

#include "form/fields/datafeed/TablenFeedMainCell.h"

#include <algorithm>
#include <initializer_list>
#include <string>

// The option tables a TABLE data-feed field is chosen on, paged by the fake site.
class OptionTableFixture : public NFeedPopUpFixture {
protected:
    using Json = platform::Json;

    // A page of count rows "Model <n>" / "<n> GB" with ids "M<n>" from first on; those in
    // marked are marked.
    static std::string page(int first, int count, const char *hasNext, std::initializer_list<int> marked = {})
    {
        std::string options;
        for (int i = first; i < first + count; ++i) {
            const bool mark = std::find(marked.begin(), marked.end(), i) != marked.end();
            const std::string n = std::to_string(i);
            options += (i > first ? "," : "") + std::string(R"({"id":"M)") + n + R"(","values":["Model )" + n + R"(",")" + n
                       + R"( GB"],"isSelected":)" + (mark ? "true" : "false") + "}";
        }
        std::string reply = R"({"columnNames":["Model","Memory"],"options":[)" + options + "]";
        if (hasNext)
            reply += std::string(R"(,"hasNext":)") + hasNext;
        return reply + "}";
    }

    static TablenFeedMainCell *row(NFeedChoicePopUp *popUp, int index)
    {
        return qobject_cast<TablenFeedMainCell *>(popUp->tableView()->cellForRow({0, index}));
    }

    // The last row comes into view, as scrolling to the end does, and what it asked ends.
    void scrollToEnd(NFeedChoicePopUp *popUp)
    {
        platform::TableView *table = popUp->tableView();
        // Rows measure themselves as they show, so the end moves while the table scrolls.
        for (int i = 0; i < 4 && !popUp->isLoading(); ++i) {
            QTest::qWait(20);
            table->scrollToRow({0, table->numberOfRows(0) - 1}, platform::TableView::ScrollPosition::Bottom);
        }
        // The row shows once the table lays out; a page is asked then, or never.
        (void)QTest::qWaitFor([&] { return popUp->isLoading(); }, 300);
        ASSERT_TRUE(settle(popUp));
    }

    // "startIndex" of every query sent; "length" and "userInput" checked on each.
    QList<int> starts() const
    {
        QList<int> out;
        for (const auto &sent : site.requestsTo(kOptionsPath)) {
            const Json body = parsed(sent.body);
            EXPECT_EQ(body["length"].toText(), u"20"_qs);
            EXPECT_EQ(body["userInput"].stringValue(), QString());
            out.append(body["startIndex"].toText().toInt());
        }
        return out;
    }

    static QStringList ids(const NFeedChoicePopUp::Options &options)
    {
        QStringList out;
        for (const auto &o : options)
            out.append(o.id.value_or(u"-"_qs));
        return out;
    }
};
