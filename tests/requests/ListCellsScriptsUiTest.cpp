#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/ScriptLabels.h"
#include "support/ScriptTexts.h"
#include "support/TestServices.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "portals/KnowledgeBaseTableCell.h"
#include "portals/RequestListCell.h"
#include "requests/RequestsCells.h"
#include "site/KnowledgeBaseObject.h"
#include "site/RequestDataHolder.h"
#include "site/RequestListDataHolder.h"
#include "ui/ReadMoreTextView.h"

using namespace platform;

namespace {

// One row of one kind, followed as its list follows it.
class ListCellsScriptsRows : public TableViewDataSource, public TableViewDelegate {
public:
    std::function<QWidget *()> make;
    std::function<void(TableView *, QWidget *)> follow;

    int numberOfRows(TableView *, int) override { return 1; }
    QWidget *cellForRow(TableView *, const IndexPath &) override { return make(); }
    void willDisplayCell(TableView *table, QWidget *cell, const IndexPath &) override
    {
        if (follow)
            follow(table, cell);
    }
};

// The row's height follows its text's, measured again once the cell's layout holds it, as
// the lists do.
template <typename Cell>
void listCellsScriptsFollow(ListCellsScriptsRows &rows)
{
    rows.follow = [](TableView *table, QWidget *cell) {
        if (auto *row = qobject_cast<Cell *>(cell))
            row->followDescription(table, [table](auto...) { QTimer::singleShot(0, table, &TableView::updateRowHeights); });
    };
}

// Whether every text of the row lies inside it: nothing it shows hangs below its edge.
bool listCellsScriptsInsideTheRow(QWidget *cell)
{
    for (QWidget *child : cell->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(cell) || !(qobject_cast<QLabel *>(child) || qobject_cast<ReadMoreTextView *>(child)))
            continue;
        const QRect at(child->mapTo(cell, QPoint(0, 0)), child->size());
        if (!cell->rect().contains(at))
            return false;
    }
    return true;
}

// Where a cut text stops before its toggle: between two whole characters of the text.
void listCellsScriptsCutWhole(ReadMoreTextView *view, const QString &text)
{
    const QString shown = view->text();
    const QString toggle = view->readMoreText();
    if (!view->shouldTrim() || toggle.isEmpty() || !shown.endsWith(toggle))
        return;
    const int cut = int(shown.size() - toggle.size());
    EXPECT_TRUE(text.startsWith(shown.left(cut)));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(cut);
    EXPECT_TRUE(graphemes.isAtBoundary()) << "the text is cut inside a character at " << cut;
}

// Texts of every script in the rows that show a request's or an article's text, at a phone's
// and a tablet's width: the requests list's row (its summary as the title), a request type's
// row (its name and its introduction) and an article's row (its title, its portal and its
// excerpt). Every character drawn is whole (a text a row cannot hold ends in "…" between two
// characters, or is cut before its toggle between two characters), the row is as high as what
// it shows with every text inside it, and a tap on a cut introduction's toggle opens it and
// the row follows.
TEST(ListCellsScriptsTest, EveryRowDrawsWholeCharactersAndIsAsHighAsWhatItShows)
{
    TestServices services;
    Fonts::overrideSystemFonts();
    const auto walk = [](const ScriptText &c, int width, int kind) {
        ListCellsScriptsRows rows;
        if (kind == 0) {
            rows.make = [&c] {
                auto *cell = new RequestsCells;
                RequestDataHolder record;
                record.issueKey = u"REQ-42"_qs;
                record.createdDate = u"Yesterday 10:42"_qs;
                record.requestFieldValuesSummary = c.text;
                cell->show(record, false);
                return cell;
            };
        } else if (kind == 1) {
            rows.make = [&c] {
                auto *cell = new RequestListCell;
                RequestListDataHolder row;
                row.id = u"1"_qs;
                row.name = c.text.left(300);
                row.introHtml = AttributedString(c.text);
                cell->showRequestType(row);
                return cell;
            };
            listCellsScriptsFollow<RequestListCell>(rows);
        } else {
            rows.make = [&c] {
                auto *cell = new KnowledgeBaseTableCell;
                KnowledgeBaseObject article;
                article.title = c.text.left(200);
                article.portalName = c.text.left(120);
                article.description = AttributedString(c.text);
                cell->configure(article);
                return cell;
            };
            listCellsScriptsFollow<KnowledgeBaseTableCell>(rows);
        }
        QWidget window;
        window.resize(width, 700);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        auto *table = new TableView(&window);
        box->addWidget(table);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget *cell = table->cellForRow({0, 0});
        ASSERT_NE(cell, nullptr);
        const auto settled = [&] {
            const int row = table->rectForRow({0, 0}).height();
            const int needed =
                cell->hasHeightForWidth() ? cell->heightForWidth(table->viewport()->width()) : cell->sizeHint().height();
            return row >= needed && row <= needed + 1;
        };
        EXPECT_TRUE(QTest::qWaitFor(settled)) << "the row is " << table->rectForRow({0, 0}).height() << " px for a cell of "
                                              << cell->heightForWidth(table->viewport()->width());
        EXPECT_TRUE(listCellsScriptsInsideTheRow(cell)) << "every text lies inside its row";
        for (QLabel *label : cell->findChildren<QLabel *>())
            if (label->isVisibleTo(cell) && !label->text().isEmpty() && label->pixmap().isNull()) {
                SCOPED_TRACE(label->objectName().toStdString());
                const QString whole = label->text();
                scriptLabelIsWhole(label, whole);
            }
        for (ReadMoreTextView *view : cell->findChildren<ReadMoreTextView *>())
            listCellsScriptsCutWhole(view, view->originalAttributedText() ? view->originalAttributedText()->string() : QString());

        auto *request = qobject_cast<RequestListCell *>(cell);
        if (!request)
            return;
        ReadMoreTextView *intro = request->textViewDescriptionRequestList;
        ASSERT_TRUE(intro->shouldTrim()) << "the introduction is cut";
        const QList<QRectF> words = intro->shownToggleLines();
        ASSERT_FALSE(words.isEmpty()) << "its toggle is drawn";
        const QPoint at = intro->mapTo(&window, words.first().center().toPoint());
        const int before = table->rectForRow({0, 0}).height();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !intro->shouldTrim(); })) << "a tap on Read more opens it";
        EXPECT_TRUE(QTest::qWaitFor([&] { return table->rectForRow({0, 0}).height() > before && settled(); }))
            << "the row follows: " << table->rectForRow({0, 0}).height() << " px for a cell of "
            << cell->heightForWidth(table->viewport()->width());
        EXPECT_TRUE(listCellsScriptsInsideTheRow(cell));
    };
    const char *kinds[] = {"request's row", "request type's row", "article's row"};
    for (const int width : {390, 768})
        for (int kind = 0; kind < 3; ++kind)
            for (const ScriptText &c : scriptTexts()) {
                SCOPED_TRACE(std::string(kinds[kind]) + ", " + c.what + " at " + std::to_string(width));
                walk(c, width, kind);
            }
}

} // namespace
