#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScriptLabels.h"
#include "support/ScriptTexts.h"
#include "support/TestServices.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "portals/KnowledgeBaseTableCell.h"
#include "notifications/NotificationCells.h"
#include "portals/RequestListCell.h"
#include "requests/RequestsCells.h"
#include "site/KnowledgeBaseObject.h"
#include "site/RequestDataHolder.h"
#include "site/RequestListDataHolder.h"
#include "ui/ReadMoreTextView.h"
#include "ui/SelectTableViewCell.h"
#include "ui/TableViewCells.h"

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

// Texts of every script in the list rows, at a phone's and a tablet's width: the requests
// list's row (its summary as the title), a request type's row (its name and its
// introduction), an article's row (its title, its portal and its excerpt), a notification's
// row (its title and its message), a pick list's row and a choice field's option row (their
// titles). Every character drawn is whole (a text a row cannot hold ends in "…" between two
// characters, or is cut before its toggle between two characters), the row is as high as what
// it shows with every text inside it, and a tap on a cut introduction's toggle opens it and
// the row follows.
TEST(ListCellsScriptsTest, EveryRowDrawsWholeCharactersAndIsAsHighAsWhatItShows)
{
    TestServices services;
    Fonts::overrideSystemFonts();
    // Each row as its list fills it from a text.
    struct Kind {
        const char *what;
        std::function<QWidget *(const QString &)> make;
        void (*follow)(ListCellsScriptsRows &) = nullptr;
        // A row that grows to show all of its texts, where the others cut theirs at a set
        // number of lines.
        bool whole = false;
    };
    const std::vector<Kind> kinds = {
        {"request's row",
         [](const QString &text) -> QWidget * {
             auto *cell = new RequestsCells;
             RequestDataHolder record;
             record.issueKey = u"REQ-42"_qs;
             record.createdDate = u"Yesterday 10:42"_qs;
             record.requestFieldValuesSummary = text;
             cell->show(record, false);
             return cell;
         }},
        {"request type's row",
         [](const QString &text) -> QWidget * {
             auto *cell = new RequestListCell;
             RequestListDataHolder row;
             row.id = u"1"_qs;
             row.name = text.left(300);
             row.introHtml = AttributedString(text);
             cell->showRequestType(row);
             return cell;
         },
         &listCellsScriptsFollow<RequestListCell>},
        {"article's row",
         [](const QString &text) -> QWidget * {
             auto *cell = new KnowledgeBaseTableCell;
             KnowledgeBaseObject article;
             article.title = text.left(200);
             article.portalName = text.left(120);
             article.description = AttributedString(text);
             cell->configure(article);
             return cell;
         },
         &listCellsScriptsFollow<KnowledgeBaseTableCell>},
        {"notification's row",
         [](const QString &text) -> QWidget * {
             auto *cell = new NotificationCells;
             cell->showTexts(text.left(200), text.left(600), u"2 hours ago"_qs);
             return cell;
         },
         nullptr, true},
        {"notification's row without a message",
         [](const QString &text) -> QWidget * {
             auto *cell = new NotificationCells;
             cell->showTexts(text.left(200), QString(), u"2 hours ago"_qs);
             return cell;
         },
         nullptr, true},
        {"pick list's row",
         [](const QString &text) -> QWidget * {
             auto *cell = new TableViewCells;
             cell->textLabel()->setText(text.left(300));
             return cell;
         },
         nullptr, true},
        {"pick list's row with its mark, detail and tick",
         [](const QString &text) -> QWidget * {
             auto *cell = new TableViewCells;
             cell->imageView()->setPixmap(QPixmap(20, 20));
             cell->textLabel()->setText(text.left(300));
             cell->detailTextLabel()->setText(text.left(40));
             cell->setAccessoryType(TableViewCell::Accessory::Checkmark);
             return cell;
         }},
        {"option's row",
         [](const QString &text) -> QWidget * {
             auto *cell = new SelectTableViewCell;
             cell->imageViewCheckBox()->setPixmap(QPixmap(22, 22));
             cell->labelTitle()->setText(text.left(300));
             return cell;
         },
         nullptr, true},
    };
    const auto walk = [](const ScriptText &c, int width, const Kind &kind) {
        ListCellsScriptsRows rows;
        rows.make = [&c, &kind] { return kind.make(c.text); };
        if (kind.follow)
            kind.follow(rows);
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
            // A mark drawn from an icon font is a picture, not a text a reader reads.
            if (label->isVisibleTo(cell) && !label->text().isEmpty() && label->pixmap().isNull()
                && !Accessibility::isDecorative(label)) {
                SCOPED_TRACE(label->objectName().toStdString());
                const QString whole = label->text();
                scriptLabelIsWhole(label, whole);
                if (kind.whole)
                    EXPECT_EQ(scriptLabelDrawn(label), whole) << "the row is high enough to show it whole";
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
    for (const int width : {390, 768})
        for (const Kind &kind : kinds)
            for (const ScriptText &c : scriptTexts()) {
                SCOPED_TRACE(std::string(kind.what) + ", " + c.what + " at " + std::to_string(width));
                walk(c, width, kind);
            }
}

} // namespace
