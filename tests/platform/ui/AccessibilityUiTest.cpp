/*
 * Queries widgets through Qt's accessibility interfaces, as a screen reader would, and checks that
 * role, name, state and press action agree with what keys and clicks do. Most tests add widgets to
 * one host window made by the fixture, show it, wait until it is exposed or active, and only then
 * look at interfaces or send keys. Event filters and signal spies count what arrives, so the
 * different ways of acting can be compared by number. The later tests run tables of cases that
 * build their widgets on demand, and also ask the audit which visible parts have no name.
 */
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AccessibilityAudit.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/LinkTextView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TappableImage.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {
// The interface belongs to Qt's own cache, so callers must not delete it. It can be null, which is
// why tests assert on it before the first use that would crash.
QAccessibleInterface *face(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

// The checks short-circuit from left to right: a null interface, or one without an action
// interface, counts as having no press. An EXPECT_FALSE on this therefore passes for a null
// interface too.
bool hasPress(QAccessibleInterface *iface)
{
    return iface && iface->actionInterface()
        && iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Counts the taps a widget receives as its watchers see them.
class TapCounter : public QObject {
public:
    int taps = 0;
    // Only watches: it is installed as an event filter on the widget under test and never changes
    // what the widget gets.
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Counting the release alone makes a press and release pair one tap, not two. Keys and the
        // press action show up here only if the widget turns them into a mouse release.
        if (e->type() == QEvent::MouseButtonRelease)
            ++taps;
        // False lets the event go on to the widget; true would swallow the tap that is being
        // counted.
        return false;
    }
};
} // namespace

// Gives each test a fresh host window with a vertical layout. Tests that need a window of their
// own, such as the tab bar's, still use this fixture for its installed accessibility support.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any widget is made, so the support is in place by the time a test first
        // asks for an interface.
        Accessibility::install();
        host = std::make_unique<QWidget>();
        // Passing the host as parent makes this its layout; add() relies on host->layout() not
        // being null.
        new QVBoxLayout(host.get());
        host->resize(320, 200);
    }
    // Puts a widget at the end of the host's layout and returns it with its own type, so a test
    // can create and keep it in one line. The layout makes the host its parent, so the host
    // deletes it and the test must not.
    template <typename T>
    T *add(T *w)
    {
        host->layout()->addWidget(w);
        return w;
    }
    // As a fixture member it outlives the local variables of a test body, so the widgets in it are
    // destroyed after the counters and spies that watched them.
    std::unique_ptr<QWidget> host;
};

TEST_F(AccessibilityTest, ATappableTextIsALinkThatActsByKeyAndByItsPressAction)
{
    auto *link = add(new LinkLabel(QStringLiteral("Forgot your password?")));
    TapCounter counter;
    link->installEventFilter(&counter);
    host->show();
    host->activateWindow();
    // Focus is given only in an active window, so being exposed would not be enough for the
    // setFocus() below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));

    QAccessibleInterface *iface = face(link);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Forgot your password?"));
    EXPECT_TRUE(iface->state().focusable);
    ASSERT_TRUE(hasPress(iface));

    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(counter.taps, 1) << "the press action arrives as a tap";
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    // One tap from the press action, one from Return and one from Space: 1 + 1 + 1 = 3. The
    // counter is not reset in between.
    EXPECT_EQ(counter.taps, 3);

    // Switching the link off has to take away all three signs together: the role, the press action
    // and the Tab stop. The interface is asked for again each time, so the checks do not rest on
    // the earlier pointer outliving the change.
    link->setActive(false);
    EXPECT_EQ(face(link)->role(), QAccessible::StaticText);
    EXPECT_FALSE(hasPress(face(link)));
    EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
}

TEST_F(AccessibilityTest, AnIconIsANamedButtonOnlyWhileItActs)
{
    auto *icon = add(new TappableImage);
    icon->setAccessibleName(QStringLiteral("Show password"));
    TapCounter counter;
    icon->installEventFilter(&counter);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

    // Before setTappable(true) the icon is a plain picture even though it already has an
    // accessible name, so a name alone must not make it a button.
    EXPECT_EQ(face(icon)->role(), QAccessible::Graphic);
    EXPECT_FALSE(hasPress(face(icon)));
    EXPECT_EQ(icon->focusPolicy(), Qt::NoFocus) << "a picture is no stop of the Tab key";

    icon->setTappable(true);
    QAccessibleInterface *iface = face(icon);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Show password"));
    ASSERT_TRUE(hasPress(iface));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    icon->setFocus(Qt::TabFocusReason);
    QTest::keyClick(icon, Qt::Key_Space);
    // One tap from the press action and one from Space make 2.
    EXPECT_EQ(counter.taps, 2);
}

TEST_F(AccessibilityTest, TheTabsArePageTabsAndTheShownOneIsSelected)
{
    // The bar has no parent, so it is a window of its own and the fixture's host stays unused and
    // hidden.
    TabBar bar;
    bar.setCount(2);
    bar.setTab(0, QStringLiteral("Home"), QIcon(), QString());
    bar.setTab(1, QStringLiteral("Profile"), QIcon(), QString());
    // The second tab is chosen so that the loop sees one tab of each kind: i == 0 must be
    // unselected and i == 1 selected.
    bar.setCurrentIndex(1);
    bar.resize(320, TabBar::barHeight);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy tapped(&bar, &TabBar::tabTapped);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *iface = face(bar.button(i));
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::PageTab) << i;
        EXPECT_FALSE(iface->state().checkable) << "a tab is no check box";
        EXPECT_EQ(iface->state().selected, i == 1);
        EXPECT_EQ(iface->text(QAccessible::Name), i == 0 ? QStringLiteral("Home") : QStringLiteral("Profile"));
    }
    // Presses the tab that is not current. It must be reported once, with its own index 0 and not
    // the current index 1; first().first() is the first argument of the first emission.
    face(bar.button(0))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().first().toInt(), 0);
}

// Alerts need a window with a root screen, which ScreensFixture supplies. It does not derive from
// AccessibilityTest, so the test has to call install() itself.
class AlertAccessibilityTest : public ScreensFixture {};

TEST_F(AlertAccessibilityTest, AnAlertIsAnAlertDialogNamedByItsTitleOrElseItsMessage)
{
    Accessibility::install();
    auto *root = screen(QStringLiteral("root"));
    window->setRootViewController(root);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Case {
        const char *title;
        const char *message;
        AlertController::Style style;
        const char *name;
    };
    // The first case has both texts, so the name must be the title and not the message. The second
    // has an empty title, so the name falls back to the message. Between them they also cover both
    // styles.
    for (const Case &c : {Case{"This site is not secure", "Over plain http...", AlertController::Style::Alert,
                               "This site is not secure"},
                          Case{"", "Choose an action", AlertController::Style::ActionSheet, "Choose an action"}}) {
        SCOPED_TRACE(c.name);
        auto *alert = new AlertController(QString::fromUtf8(c.title), QString::fromUtf8(c.message), c.style);
        alert->addAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel);
        alert->addAction(QStringLiteral("Go on"));
        root->present(alert, false);
        // Waits until the alert is on top instead of assuming that present() has finished when it
        // returns.
        ASSERT_TRUE(UiDriver::waitUntil([&] { return AlertController::topAlert(window.get()) == alert; }));
        QAccessibleInterface *iface = face(alert->card());
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
        // isAncestorOf() is false for the card itself, so the second half accepts focus on the
        // card as well as on something inside it.
        EXPECT_TRUE(alert->card()->isAncestorOf(QApplication::focusWidget()) || alert->card()->hasFocus())
            << "the keyboard is with the alert";
        // Closes the alert and waits until none is on top, so the next round cannot find this one
        // still showing.
        ASSERT_TRUE(alert->triggerAction(QStringLiteral("Cancel")));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return AlertController::topAlert(window.get()) == nullptr; }));
    }
}

// A text's links are stops of the Tab key and link objects of the screen reader; Enter,
// Space, the reader's press and a click all report the same link, for one rule to follow.
TEST_F(AccessibilityTest, ATextsLinksAreTabStopsAndLinkObjectsThatReportAsAClickDoes)
{
    QTextDocument document;
    document.setHtml(u"<p>See the <a href=\"https://desk.example.com/drill\">fire drill page</a> or "
                     "<a href=\"mailto:help@example.com\">write to us</a>.</p>"_qs);
    // The two buttons stand on either side of the text in the Tab order, which lets the test see
    // focus both enter the view and leave it.
    auto *before = add(new QPushButton(u"before"_qs));
    auto *view = add(new LinkTextView(&document));
    auto *after = add(new QPushButton(u"after"_qs));
    view->setMinimumHeight(60);
    QSignalSpy reported(view, &LinkTextView::linkActivated);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));

    QAccessibleInterface *text = face(view);
    ASSERT_TRUE(text->textInterface());
    EXPECT_TRUE(text->state().readOnly);
    EXPECT_TRUE(text->textInterface()->text(0, text->textInterface()->characterCount()).contains(u"fire drill page"_qs));
    // One child for each link; the words around the links are reached through the text interface
    // only.
    ASSERT_EQ(text->childCount(), 2);
    const QStringList names = {u"fire drill page"_qs, u"write to us"_qs};
    const QStringList hrefs = {u"https://desk.example.com/drill"_qs, u"mailto:help@example.com"_qs};
    // Checks the tree in both directions: from parent to child by index and by point, and from
    // child back to parent. rect() and childAt() both use screen coordinates, so the centre can be
    // passed on without mapping.
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *link = text->child(i);
        EXPECT_EQ(link->role(), QAccessible::Link) << i;
        EXPECT_EQ(link->text(QAccessible::Name), names[i]);
        EXPECT_EQ(link->text(QAccessible::Value), hrefs[i]);
        EXPECT_EQ(link->parent()->object(), view);
        EXPECT_EQ(text->indexOfChild(link), i);
        EXPECT_FALSE(link->rect().isEmpty());
        EXPECT_EQ(text->childAt(link->rect().center().x(), link->rect().center().y()), link);
    }

    // Starts in front of the view, so that one Tab must enter it on its first link.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(text->child(0)->state().focused);
    EXPECT_EQ(text->focusChild(), text->child(0));
    // Return reports link 0, Tab moves on to link 1 with the focus widget unchanged, and Space
    // then reports link 1. Only the Tab after that goes to the next button.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view) << "Tab walks the links before it leaves";
    EXPECT_TRUE(text->child(1)->state().focused);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(view->focusedLink(), 1) << "Shift+Tab comes back on the last link";
    // Link 1 has the focus here, yet link 0 is pressed: the press must report the link it belongs
    // to and not the focused one.
    text->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(UiDriver::click(view, view->linkRect(1).center()));

    QStringList got;
    // The first argument of the signal is the address. In order they come from Return on link 0,
    // Space on link 1, the press on link 0 and the click on link 1, hence 0, 1, 0, 1.
    for (const QList<QVariant> &args : reported)
        got << args.at(0).toString();
    EXPECT_EQ(got, (QStringList{hrefs[0], hrefs[1], hrefs[0], hrefs[1]}));

    QTextDocument plain;
    plain.setPlainText(u"No links here."_qs);
    auto *quiet = add(new LinkTextView(&plain));
    EXPECT_EQ(quiet->focusPolicy(), Qt::NoFocus) << "a text without links is no Tab stop";
    EXPECT_EQ(face(quiet)->childCount(), 0);
}

// A link is read by its words and then by where it goes: its address, resolved against the
// text's own, unless the words are the address already.
TEST_F(AccessibilityTest, ALinksAddressIsReadAfterItsWords)
{
    QTextDocument document;
    // The relative address below is resolved against this. The trailing slash matters: from
    // customer/portal/2/ the two steps up lead to customer/, which gives customer/user/profile.
    document.setBaseUrl(QUrl(u"https://desk.example.com/servicedesk/customer/portal/2/"_qs));
    document.setHtml(u"<p><a href=\"https://desk.example.com/drill\">fire drill page</a>, "
                     "<a href=\"../../user/profile\">your profile</a>, "
                     "<a href=\"mailto:help@example.com\">write to us</a> and "
                     "<a href=\"https://status.example.com/\">https://status.example.com/</a>.</p>"_qs);
    auto *view = add(new LinkTextView(&document));
    host->show();
    QAccessibleInterface *text = face(view);
    ASSERT_EQ(text->childCount(), 4);
    QStringList heard;
    // Joins name and description into one string per link, so a single comparison covers both and
    // a failure shows the whole list. An empty description leaves the string ending in the
    // separator.
    for (int i = 0; i < text->childCount(); ++i)
        heard << text->child(i)->text(QAccessible::Name) + u" | "_qs + text->child(i)->text(QAccessible::Description);
    // The last link's words are its address, so its description stays empty and the address is not
    // read twice.
    EXPECT_EQ(heard, (QStringList{u"fire drill page | https://desk.example.com/drill"_qs,
                                  u"your profile | https://desk.example.com/servicedesk/customer/user/profile"_qs,
                                  u"write to us | mailto:help@example.com"_qs,
                                  u"https://status.example.com/ | "_qs}));
}

// The walk finds what a screen reader cannot name, and passes over what is named or marked
// decorative.
TEST_F(AccessibilityTest, TheAuditNamesWhatAScreenReaderWouldMeetUnnamed)
{
    // A new QPixmap has undefined content until it is filled; the colour itself plays no part in
    // the checks.
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // The widget is built by a function, so it is created only when its case runs, and problem
    // says whether the audit must report it.
    struct Case {
        const char *what;
        std::function<QWidget *()> make;
        bool problem;
    };
    // This code point lies in Unicode's private use area: it has a shape only in an icon font and
    // no words to read out, so it must not count as a text.
    const QString glyph = QString(QChar(0xE001));
    const std::vector<Case> cases = {
        {"a button with a text", [] { return new QPushButton(u"Send"_qs); }, false},
        {"a button without a text", [] { return new QPushButton; }, true},
        {"a button showing an icon-font glyph", [glyph] { return new QPushButton(glyph); }, true},
        {"a glyph button with a name",
         [glyph] {
             auto *b = new QPushButton(glyph);
             b->setAccessibleName(u"Clear search"_qs);
             return b;
         },
         false},
        {"a field without a name", [] { return new QLineEdit; }, true},
        {"a picture without a name",
         [picture] {
             auto *l = new QLabel;
             l->setPixmap(picture);
             return l;
         },
         true},
        {"a decorative picture",
         [picture] {
             auto *l = new QLabel;
             // The same kind of label as in the case before, but marked, so its missing name must
             // not be reported.
             Accessibility::setDecorative(l);
             l->setPixmap(picture);
             return l;
         },
         false},
        {"a glyph shown as a text", [glyph] { return new QLabel(glyph); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QWidget *w = c.make();
        // The layout hands the widget to the window, which is a local of the loop body, so both
        // are gone before the next case.
        column->addWidget(w);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Compares "something was reported" with the expectation, so both a missed problem and a
        // false alarm fail. The reported lines are printed on failure.
        EXPECT_EQ(!AccessibilityAudit::unnamed(&window).isEmpty(), c.problem)
            << AccessibilityAudit::unnamed(&window).join(u'\n').toStdString();
        // Runs for the faulty cases too: what was reported a moment ago must drop out of the list
        // once it is hidden.
        w->hide();
        EXPECT_TRUE(AccessibilityAudit::unnamed(&window).isEmpty()) << "a hidden control is not met";
    }
}

namespace {
// A screen whose view is made by the case: the part under test is found by its object name.
class CaseScreen : public ViewController {
public:
    explicit CaseScreen(std::function<QWidget *()> make) : make_(std::move(make)) {}

protected:
    // Runs the case's function and hands its widget over as the screen's view. Each call would
    // build a new one.
    QWidget *loadView() override { return make_(); }

private:
    std::function<QWidget *()> make_;
};

// Puts the part one level below the screen's view, so that its name has to be found through an
// ancestor. The layout makes the view its parent.
QWidget *inside(QWidget *part)
{
    auto *view = new QWidget;
    (new QVBoxLayout(view))->addWidget(part);
    return view;
}

// A scroll area with the role of a document and no name, standing for a page of text.
QScrollArea *page()
{
    auto *area = new QScrollArea;
    Accessibility::setRole(area, QAccessible::Document);
    return area;
}
} // namespace

// What has no name of its own is read by what it belongs to: a list or a page by the
// screen (the title its bar shows), a tappable row of labels by its texts; a picture
// beside a row is passed over, a control there keeps its name.
TEST_F(AccessibilityTest, UnnamedPartsAreReadByWhatTheyBelongTo)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    struct Case {
        const char *what;
        std::function<QWidget *()> make;
        QString barTitle; // set on the screen's bar after its view is made; empty: none
        QString name;     // expected; empty: passed over by a screen reader
    };
    // Marks the widget that the loop will look for. It returns a plain QWidget pointer, which is
    // why the picture case casts back to QLabel before it sets the pixmap.
    const auto part = [](QWidget *w) {
        w->setObjectName(u"part"_qs);
        return w;
    };
    const std::vector<Case> cases = {
        {"a list on a screen", [part] { return inside(part(new TableView)); }, {}, u"Languages"_qs},
        {"a list that is the screen's view", [part] { return part(new TableView); }, {}, u"Languages"_qs},
        {"a list on a screen whose bar shows another title", [part] { return inside(part(new TableView)); },
         u"Change language"_qs, u"Change language"_qs},
        {"a list with a name of its own",
         [part] {
             auto *list = part(new TableView);
             list->setAccessibleName(u"Results"_qs);
             return inside(list);
         },
         {}, u"Results"_qs},
        {"a page of the screen", [part] { return inside(part(page())); }, {}, u"Languages"_qs},
        {"a tappable row of labels",
         [part] {
             // The row has a role and takes focus but has no name, so its labels' texts are joined
             // in layout order: "Status" and "Waiting for support" become "Status, Waiting for
             // support".
             auto *row = part(new QWidget);
             row->setFocusPolicy(Qt::StrongFocus);
             Accessibility::setRole(row, QAccessible::Button);
             auto *line = new QHBoxLayout(row);
             line->addWidget(new QLabel(u"Status"_qs));
             line->addWidget(new QLabel(u"Waiting for support"_qs));
             return inside(row);
         },
         {}, u"Status, Waiting for support"_qs},
        {"a picture beside a row",
         [part, picture] {
             // Only the accessory is the part under test. The row has a text of its own, which the
             // picture beside it must not take over as a name.
             auto *cell = new TableViewCell;
             cell->textLabel()->setText(u"English"_qs);
             auto *mark = part(new QLabel);
             static_cast<QLabel *>(mark)->setPixmap(picture);
             cell->setAccessoryView(mark);
             return inside(cell);
         },
         {}, {}},
        {"a button beside a row",
         [part] {
             auto *cell = new TableViewCell;
             cell->textLabel()->setText(u"English"_qs);
             cell->setAccessoryView(part(new QPushButton(u"Remove"_qs)));
             return inside(cell);
         },
         {}, u"Remove"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CaseScreen screen(c.make);
        screen.setTitle(u"Languages"_qs);
        QWidget *view = screen.view();
        if (!c.barTitle.isEmpty())
            screen.navigationItem()->setTitle(c.barTitle);
        view->resize(320, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        // findChild() looks at descendants only, so the view's own object name is checked first
        // for the case where the part is the view itself.
        auto *found = view->objectName() == u"part" ? view : view->findChild<QWidget *>(u"part"_qs);
        ASSERT_NE(found, nullptr);
        QAccessibleInterface *iface = face(found);
        ASSERT_NE(iface, nullptr);
        // An empty expected name means the part must be marked invisible to a screen reader;
        // otherwise it must be visible and carry exactly that name.
        if (c.name.isEmpty()) {
            EXPECT_TRUE(iface->state().invisible) << "a decoration is hidden from a screen reader";
        } else {
            EXPECT_EQ(iface->text(QAccessible::Name), c.name);
            EXPECT_FALSE(iface->state().invisible);
        }
        // Holds in every case, for the part that is passed over as well as for those that get a
        // name.
        EXPECT_EQ(AccessibilityAudit::unnamed(view), QStringList());
    }
}

// A status laid over a scrolling page is in the accessibility tree with its message and
// button, and F5 on it pulls the page's refresh.
TEST_F(AccessibilityTest, AStatusOverAScrollingPageIsReadAndPulledThrough)
{
    auto *area = add(new QScrollArea);
    area->setMinimumHeight(150);
    RefreshControl refresh(area);
    QSignalSpy pulled(&refresh, &RefreshControl::valueChanged);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    int actions = 0;
    StatusOverlay::Status status;
    status.description = u"Unable to connect"_qs;
    status.actionTitle = u"Refresh"_qs;
    // Counts through a reference, so the counter has to live at least as long as the overlay can
    // be pressed.
    status.action = [&actions] { ++actions; };
    StatusOverlay *overlay = StatusOverlay::show(area, status);
    ASSERT_EQ(StatusOverlay::current(area), overlay);

    // The search starts at the host's interface, so the message and the button are found only if
    // the tree leads from the host to the overlay.
    const auto find = &UiDriver::findAccessible;
    EXPECT_TRUE(find(face(host.get()), u"Unable to connect"_qs));
    QAccessibleInterface *button = find(face(host.get()), u"Refresh"_qs);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_TRUE(button->state().focusable);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The click may come after doAction() has returned, so the count is polled while events are
    // processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions == 1; })) << "the press clicks the button";

    overlay->actionButton()->setFocus(Qt::TabFocusReason);
    // The key goes to the overlay's button and not to the scroll area, so the one signal shows
    // that F5 passes through the overlay to the refresh control of the page beneath.
    QTest::keyClick(overlay->actionButton(), Qt::Key_F5);
    EXPECT_EQ(pulled.count(), 1) << "F5 on the page";
}
