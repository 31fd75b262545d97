// The main window's frame on a demo database: the edit switch, the start state, captions and
// focus by page, the tool bar, actions and report menu, fonts and sizes, edit mode across both
// pages and what leaving it cancels, the idle update of the details grid, and the enabling
// rules of the map and chart actions.

#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/ActionList.h>
#include <ui/DBEdit.h>
#include <ui/DBGrid.h>
#include <ui/DBLookupComboBox.h>
#include <ui/DBMemo.h>
#include <ui/GridFooter.h>
#include <ui/SizePanel.h>
#include <ui/SpinEdit.h>

namespace {

// Object names of every navigator that verifyMode checks: while browsing each may show only its
// moving and refresh buttons, while editing it shows insert, delete, edit, post and cancel as
// well.
const QStringList Navigators = {"dbnSeasons1",  "dbnStations1", "dbnSamples1",  "dbnPlankton1",
                                "dbnPlankton2", "dbnYears",     "dbnStations2", "dbnBenthos"};
// Grids whose row selection and read-only flag follow the mode: both are true while browsing and
// both are false while editing.
const QStringList Grids = {"dbgSeasons1", "dbgStations1", "dbgPlankton1", "dbgPlankton2",
                           "dbgYears",    "dbgStations2", "dbgBenthos"};
// Card controls, each of one of the four kinds cardReadOnly knows; a name of any other kind makes
// verifyMode fail.
const QStringList Cards = {"edtTemperature1", "edtSalinity1",  "edtPh1",          "edtTo",        "edtFrom",
                           "DBMemo1",         "dbcbSediments", "edtTemperature2", "edtSalinity2", "edtSquare",
                           "edtNumber",       "edtSecci",      "edtFlow",         "dbcbSamplers", "DBMemo2"};

// The read-only switch of a card control, whatever its kind; nullopt for an unknown kind.
std::optional<bool> cardReadOnly(QObject* control)
{
    // qobject_cast yields null for a control of another class, so the kinds are tried in turn and
    // the first match answers.
    if (auto* edit = qobject_cast<ui::DBEdit*>(control))
        return edit->isReadOnly();
    if (auto* memo = qobject_cast<ui::DBMemo*>(control))
        return memo->isReadOnly();
    if (auto* box = qobject_cast<ui::DBLookupComboBox*>(control))
        return box->isReadOnly();
    if (auto* spin = qobject_cast<ui::SpinEdit*>(control))
        return spin->isReadOnly();
    // The caller treats this as a failure, so a card control of a new kind has to be added above
    // before it can be listed in Cards.
    return std::nullopt;
}

// Renders every icon at 16×16 and in one pixel format, so the comparisons with the image list
// don't depend on how the icon was stored.
QImage asImage(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Each test function opens its own window, and cleanup drops it afterwards, so no window, mode or
// edit carries over from one test to the next.
class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function and after every data row of a data-driven one.
    void cleanup();

    void editSwitch_data();
    void editSwitch();
    void startState();
    void captionAndFocusByPage();
    void toolBarAndActions();
    void reportButton();
    void fontsAndSizes();
    void editModeOnAllControls();
    void leavingEditModeCancels_data();
    void leavingEditModeCancels();
    void newSeasonGoneWhenEditModeLeft();
    void detailsGreyedWithoutDetails();
    void mapAndChartEnabling();
    void failedDelayedReadShowsTheErrorBox();
    void exitCloses();

private:
    // A fixture of the test's own; the window is opened by openWindow().
    void makeFixture();
    // The default is the fixture's editSwitchCommandLine() arguments, which the tests that call
    // setEditMode(true) without arguments of their own depend on.
    [[nodiscard]] bool openWindow(const QStringList& arguments = MainWindowFixture::editSwitchCommandLine());
    // The window's navigator/grid/card controls that show the mode, checked all at once.
    [[nodiscard]] bool verifyMode(bool editing);

    // Null between tests. makeFixture creates it on demand, so a test can change the database
    // before openWindow shows the window.
    std::unique_ptr<MainWindowFixture> m_window;
};

void TestFrame::cleanup()
{
    // The next test function or data row starts from a new fixture.
    m_window.reset();
}

void TestFrame::makeFixture()
{
    // An existing fixture is kept, so openWindow after makeFixture opens the very fixture whose
    // database was already changed.
    if (!m_window)
        m_window = std::make_unique<MainWindowFixture>();
}

bool TestFrame::openWindow(const QStringList& arguments)
{
    makeFixture();
    QString error;
    // On failure the text the fixture wrote into error becomes the message; callers wrap this call
    // in QVERIFY, so a false result fails the test.
    HELPER_VERIFY2(m_window->open(&error, arguments), qPrintable(error));
    return true;
}

bool TestFrame::verifyMode(bool editing)
{
    // Editing buttons must be shown exactly when editing, while the moving and refresh buttons are
    // always shown. isHidden reads the widget's own flag, so the check holds even for navigators
    // on the page that isn't on screen.
    for (const QString& name : Navigators) {
        auto* navigator = m_window->find<ui::DBNavigator>(qPrintable(name));
        HELPER_VERIFY2(navigator, qPrintable(name));
        for (auto button : {ui::DBNavigator::Insert, ui::DBNavigator::Delete, ui::DBNavigator::Edit,
                            ui::DBNavigator::Post, ui::DBNavigator::Cancel})
            HELPER_VERIFY2(!navigator->button(button)->isHidden() == editing, qPrintable(name));
        for (auto button : {ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                            ui::DBNavigator::Last, ui::DBNavigator::Refresh})
            HELPER_VERIFY2(!navigator->button(button)->isHidden(), qPrintable(name));
    }
    for (const QString& name : Grids) {
        auto* grid = m_window->find<ui::DBGrid>(qPrintable(name));
        HELPER_VERIFY2(grid, qPrintable(name));
        // Both flags are the opposite of the mode: while browsing a click selects a whole row and
        // nothing can be typed into the grid.
        HELPER_VERIFY2(grid->rowSelect() == !editing, qPrintable(name));
        HELPER_VERIFY2(grid->isReadOnly() == !editing, qPrintable(name));
    }
    for (const QString& name : Cards) {
        // Looked up as a plain QObject because the card controls are of different classes;
        // cardReadOnly tells them apart.
        QObject* control = m_window->find<QObject>(qPrintable(name));
        HELPER_VERIFY2(control, qPrintable(name));
        const std::optional<bool> readOnly = cardReadOnly(control);
        // A control of an unknown kind fails here under its own name instead of being skipped.
        HELPER_VERIFY2(readOnly.has_value(), qPrintable(name));
        HELPER_VERIFY2(*readOnly == !editing, qPrintable(name));
    }
    return true;
}

void TestFrame::editSwitch_data()
{
    // arguments is the whole command line with the program name first; editable says whether the
    // Edit button and action must be visible.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("editable");
    // The three case rows show that case makes no difference. The switch counts only right after
    // the program name and only as the whole word, so "-x kqx" and "kqxx" leave editing off.
    QTest::newRow("lower case") << QStringList{"velmar", "kqx"} << true;
    QTest::newRow("capitals") << QStringList{"velmar", "KQX"} << true;
    QTest::newRow("mixed case") << QStringList{"velmar", "kQx"} << true;
    QTest::newRow("second argument") << QStringList{"velmar", "-x", "kqx"} << false;
    QTest::newRow("longer word") << QStringList{"velmar", "kqxx"} << false;
    QTest::newRow("no argument") << QStringList{"velmar"} << false;
}

void TestFrame::editSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, editable);
    QVERIFY(openWindow(arguments));
    auto* button = m_window->find<QToolButton>("tbtnEdit");
    QVERIFY(button);
    QCOMPARE(button->isVisible(), editable);
    // The action's visibility must agree with the button's.
    QCOMPARE(m_window->find<QAction>("acEdit")->isVisible(), editable);
    // Browse mode either way: no navigator offers an editing button.
    QVERIFY(verifyMode(false));
    // Only a window opened with the switch may enter edit mode; the check then covers every
    // navigator, grid and card at once.
    if (editable) {
        QVERIFY(m_window->setEditMode(true));
        QVERIFY(verifyMode(true));
    }
}

void TestFrame::startState()
{
    QVERIFY(openWindow());
    TMainForm* form = m_window->form();
    // At start the caption names the zooplankton page, which is TabSheet1.
    QCOMPARE(form->windowTitle(), QStringLiteral("Velmar Sea - zooplankton"));
    QCOMPARE(m_window->find<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("TabSheet1"));
    QVERIFY(QApplication::focusWidget());
    // At start the focus is on the tree view, not on a grid; switching pages later moves it to a
    // grid.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DBTreeView1"));
    QVERIFY(!m_window->find<QToolButton>("tbtnEdit")->isChecked());
    QVERIFY(!form->isEditMode());
    QVERIFY(verifyMode(false));

    // The details panel can be dragged to half of the Plankton box's height at most.
    auto* box = m_window->find<QGroupBox>("GroupBox4");
    auto* panel = m_window->find<ui::SizePanel>("RzSizePanel1");
    QVERIFY(box && panel);
    // The box must be taller than 100 pixels, so that comparing the limit with half its height
    // means something. For a box 301 pixels high, integer division gives a limit of 150.
    QVERIFY(box->height() > 100);
    QCOMPARE(panel->heightLimit(), box->height() / 2);
}

void TestFrame::captionAndFocusByPage()
{
    QVERIFY(openWindow());
    TMainForm* form = m_window->form();
    // Page 1 is the zoobenthos page, as its caption shows.
    QVERIFY(m_window->showPage(1));
    QCOMPARE(form->windowTitle(), QStringLiteral("Velmar Sea - zoobenthos"));
    // QTRY_VERIFY retries for up to five seconds by default, because the focus can move only after
    // the page change has been processed.
    QTRY_VERIFY(QApplication::focusWidget() == m_window->find<QWidget>("dbgYears"));
    QVERIFY(m_window->showPage(0));
    QCOMPARE(form->windowTitle(), QStringLiteral("Velmar Sea - zooplankton"));
    QTRY_VERIFY(QApplication::focusWidget() == m_window->find<QWidget>("dbgSeasons1"));

    // The mode is the window's, not the page's.
    QVERIFY(m_window->setEditMode(true));
    // Edit mode entered while page 0 was shown must also show on page 1's controls.
    QVERIFY(m_window->showPage(1));
    QVERIFY(verifyMode(true));
}

void TestFrame::toolBarAndActions()
{
    QVERIFY(openWindow());
    auto* bar = m_window->find<QToolBar>("ToolBar1");
    QVERIFY(bar);
    // The bar is 26 pixels high, sits at the very top of the window, shows icons only and can't be
    // moved.
    QCOMPARE(bar->height(), 26);
    QCOMPARE(bar->geometry().top(), 0);
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!bar->isMovable());

    // Buttons left to right, their pictures from ImageList1 and their hints.
    const ImageList& images = m_window->module()->ImageList1;
    // picture is an index into ImageList1; -1 marks the separator, which isn't a QToolButton and
    // has neither icon nor hint.
    const struct
    {
        const char* name;
        int picture;
        const char* hint;
    } buttons[] = {{"tbtnMap", 1, "Map"},       {"tbtnChart", 7, "Chart"},    {"tbtnReport1", 26, "Report"},
                   {"tbtnEdit", 13, "Editing"}, {"ToolButton1", -1, nullptr}, {"ToolButton2", 0, "Exit"}};
    // Each x must be greater than the one before, which fixes the left-to-right order.
    int left = -1;
    for (const auto& expected : buttons) {
        auto* widget = m_window->find<QWidget>(expected.name);
        QVERIFY2(widget && widget->isVisible(), expected.name);
        QVERIFY2(widget->x() > left, expected.name);
        left = widget->x();
        // Every button must refuse focus; only the separator (picture below zero) is exempt.
        // newSeasonGoneWhenEditModeLeft depends on the Edit button taking no focus.
        QVERIFY2(widget->focusPolicy() == Qt::NoFocus || expected.picture < 0, expected.name);
        auto* button = qobject_cast<QToolButton*>(widget);
        if (!button) {
            // The separator is a plain 8-pixel-wide widget, and nothing else is checked on it.
            QCOMPARE(widget->width(), 8);
            continue;
        }
        QCOMPARE(button->toolTip(), QString::fromLatin1(expected.hint));
        // Compares rendered pixels with the image list's picture at the listed index.
        QCOMPARE(asImage(button->icon()), images.image(expected.picture));
    }
    QVERIFY(m_window->find<QToolButton>("tbtnEdit")->isCheckable());

    // tag is compared with QAction::data. enabled isn't compared for acChart and acMap, because
    // their state depends on the data (see mapAndChartEnabling).
    const struct
    {
        const char* name;
        const char* caption;
        const char* hint; // nullptr: none of its own
        int picture;
        int tag;
        bool enabled;
    } actions[] = {
        {"acExit", "Exit", "Exit", 0, 0, true},
        {"acChart", "acChart", "Chart", 7, 0, true},
        {"acMap", "acMap", "Map", 1, 0, true},
        {"acEdit", "acEdit", "Editing", 13, 0, true},
        {"acReport10", "By stations", nullptr, -1, 0, true},
        {"acReport11", "By taxa", "Create report", -1, 1, true},
        {"acReport12", "???", nullptr, -1, 2, true},
        {"acReportCross", "Cross-report", nullptr, -1, 0, false},
    };
    auto* list = m_window->find<ui::ActionList>("ActionList1");
    QVERIFY(list);
    // Exactly eight actions, and each is looked up below, so an extra or a missing action fails.
    QCOMPARE(list->actions().size(), 8);
    for (const auto& expected : actions) {
        auto* action = m_window->find<QAction>(expected.name);
        QVERIFY2(action, expected.name);
        QVERIFY2(list->actions().contains(action), expected.name);
        QCOMPARE(action->text(), QString::fromUtf8(expected.caption));
        // Without a hint of its own, the tooltip isn't compared, because QAction then derives one
        // from the text.
        if (expected.hint)
            QCOMPARE(action->toolTip(), QString::fromLatin1(expected.hint));
        QCOMPARE(action->data().toInt(), expected.tag);
        // An action without a picture must have no icon at all; one with a picture must match the
        // image list.
        QCOMPARE(action->icon().isNull(), expected.picture < 0);
        if (expected.picture >= 0)
            QCOMPARE(asImage(action->icon()), images.image(expected.picture));
        // No action may carry a keyboard shortcut.
        QVERIFY2(action->shortcut().isEmpty(), expected.name);
        // qstrcmp returns 0 for equal strings, so this runs for every action except acChart and
        // acMap.
        if (qstrcmp(expected.name, "acChart") && qstrcmp(expected.name, "acMap"))
            QCOMPARE(action->isEnabled(), expected.enabled);
    }
}

void TestFrame::reportButton()
{
    QVERIFY(openWindow());
    auto* button = m_window->find<QToolButton>("tbtnReport1");
    auto* menu = m_window->find<QMenu>("PopupMenu1");
    QVERIFY(button && menu);
    QCOMPARE(button->menu(), menu);
    // In this mode a click on the button body triggers the default action, and a click on the
    // arrow part opens the menu.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);

    const QList<QAction*> items = menu->actions();
    // acReport12 isn't in the menu at all, while acReportCross is in it but hidden.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0)->objectName(), QStringLiteral("acReport10"));
    QCOMPARE(items.at(1)->objectName(), QStringLiteral("acReport11"));
    QCOMPARE(items.at(2)->objectName(), QStringLiteral("acReportCross"));
    QCOMPARE(menu->defaultAction(), items.at(0)); // drawn bold
    QVERIFY(items.at(0)->isVisible() && items.at(1)->isVisible());
    QVERIFY(!items.at(2)->isVisible());

    // The body of the button runs the report by stations; the arrow opens the menu.
    QSignalSpy byStations(items.at(0), &QAction::triggered);
    // x = 6 lands in the button body, well left of the arrow part.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QCOMPARE(byStations.size(), 1);
    // The menu runs a loop of its own: look at it and close it from a timer.
    bool menuShown = false;
    QTimer probe;
    probe.setInterval(20);
    // The lambda runs in menu's context, so it is dropped together with the menu. It waits until
    // the menu is the active popup, then records this and closes the menu, which ends the menu's
    // loop so the click below returns.
    connect(&probe, &QTimer::timeout, menu, [&] {
        if (QApplication::activePopupWidget() != menu)
            return;
        menuShown = true;
        probe.stop();
        menu->close();
    });
    probe.start();
    // Four pixels from the right edge lands on the arrow part.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    QTRY_VERIFY(menuShown);
    // Opening the menu must not trigger the stations report a second time.
    QCOMPARE(byStations.size(), 1);
    QCOMPARE(QFontInfo(menu->font()).pixelSize(), 13);
}

void TestFrame::fontsAndSizes()
{
    QVERIFY(openWindow());
    TMainForm* form = m_window->form();
    // The size is fixed at 748×566 with equal minimum and maximum, and there is no maximize
    // button.
    QCOMPARE(form->size(), QSize(748, 566));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QRect desktop = form->screen()->availableGeometry();
    // Centred on the screen's available area to within one pixel, which allows for the integer
    // halving of odd sizes.
    QVERIFY(qAbs(form->geometry().center().x() - desktop.center().x()) <= 1);
    QVERIFY(qAbs(form->geometry().center().y() - desktop.center().y()) <= 1);

    // Every control of both pages, grid titles and footers among them.
    QVERIFY(m_window->showPage(1));
    QVERIFY(m_window->showPage(0));
    int checked = 0;
    // findChildren searches recursively by default, so nested controls of both pages are included.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        const QFontInfo font(widget->font());
        QVERIFY2(font.family() == QStringLiteral("Tahoma") && font.pixelSize() == 13,
                 qPrintable(widget->objectName() + QLatin1Char(' ') + widget->metaObject()->className() +
                            QLatin1Char(' ') + font.family() + QLatin1Char(' ') +
                            QString::number(font.pixelSize())));
        ++checked;
    }
    // More than 100 widgets must have been checked, so a walk that found almost nothing can't
    // pass.
    QVERIFY(checked > 100);
    auto* benthos = m_window->find<ui::DBGrid>("dbgBenthos");
    // The header and the footer are also checked by name, so the result doesn't depend on whether
    // they are among the children found above.
    QCOMPARE(QFontInfo(benthos->horizontalHeader()->font()).pixelSize(), 13);
    QVERIFY(benthos->footer());
    QCOMPARE(QFontInfo(benthos->footer()->font()).pixelSize(), 13);

    // Left column 233 pixels on each page, the right one the rest.
    for (const auto& [left, right] : {std::pair{"Panel1", "Panel2"}, std::pair{"Panel3", "Panel4"}}) {
        auto* leftColumn = m_window->find<QWidget>(left);
        auto* rightColumn = m_window->find<QWidget>(right);
        QVERIFY(leftColumn && rightColumn);
        // The second pair is on the zoobenthos page; if the zooplankton page hides it, the
        // zoobenthos page is shown first. 233 + 507 makes 740 pixels in all.
        if (!leftColumn->isVisible())
            QVERIFY(m_window->showPage(1));
        QCOMPARE(leftColumn->width(), 233);
        QCOMPARE(rightColumn->width(), 507);
        // QRect::right() is x + width - 1, so a left column at x = 4 ends at 236, and the right
        // one must start at 237.
        QCOMPARE(rightColumn->x(), leftColumn->geometry().right() + 1);
    }
}

void TestFrame::editModeOnAllControls()
{
    QVERIFY(openWindow());
    QVERIFY(m_window->setEditMode(true));
    QVERIFY(verifyMode(true));
    QVERIFY(m_window->setEditMode(false));
    QVERIFY(verifyMode(false));
}

void TestFrame::leavingEditModeCancels_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("seasons") << "dtsSeasons"
                             << "YEAR"
                             << "1901";
    QTest::newRow("stations") << "dtsStations"
                              << "DEPTH"
                              << "123.4";
    QTest::newRow("samples") << "dtsSamples1"
                             << "TEMPERATURE"
                             << "31.5";
    QTest::newRow("plankton") << "dtsPlankton"
                              << "ABUNDANCE"
                              << "424242";
    QTest::newRow("details") << "dtsDetails"
                             << "ABUNDANCE"
                             << "434343";
    // Also the zoobenthos chain: its pending change doesn't outlive edit mode either.
    QTest::newRow("years") << "dtsYears"
                           << "YEAR"
                           << "1902";
    QTest::newRow("benthos samples") << "dtsSamples2"
                                     << "TEMPERATURE"
                                     << "32.5";
    QTest::newRow("benthos") << "dtsBenthos"
                             << "ABUNDANCE"
                             << "454545";
}

void TestFrame::leavingEditModeCancels()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QVERIFY(openWindow());
    QVERIFY(m_window->setEditMode(true));
    // The data set is looked up by object name among the data module's children.
    auto* dts = m_window->module()->findChild<db::DataSet*>(dataSet);
    QVERIFY(dts);
    // A detail data set may still be opening after the window appears, so this waits until it has
    // rows.
    QTRY_VERIFY(dts->isActive() && !dts->isEmpty());
    const QString before = dts->field(field)->displayText();
    // edit() puts the current record into edit state, and setText leaves a change that is not
    // posted.
    QVERIFY(dts->edit());
    dts->field(field)->setText(text);
    QVERIFY(dts->isEditing());

    // Leaving edit mode must cancel rather than post: the state goes back to Browse and the field
    // shows its earlier text.
    QVERIFY(m_window->setEditMode(false));
    QCOMPARE(dts->state(), db::DataSetState::Browse);
    QCOMPARE(dts->field(field)->displayText(), before);
    QVERIFY(verifyMode(false));
}

void TestFrame::newSeasonGoneWhenEditModeLeft()
{
    QVERIFY(openWindow());
    // stored counts the rows in the database itself, apart from the data set's cached records.
    const QVariant seasonsBefore = m_window->stored(QStringLiteral("SELECT COUNT(*) FROM SEASONS"));
    QVERIFY(m_window->setEditMode(true));
    auto* grid = m_window->find<ui::DBGrid>("dbgSeasons1");
    db::DataSet* seasons = m_window->module()->dtsSeasons;
    const int rows = seasons->recordCount();
    // Clicking a cell first gives the grid the focus, so the keys typed after Insert reach the
    // grid, and the grid opens a cell editor for them.
    QVERIFY(clickCell(grid, 0, 0));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnSeasons1"), ui::DBNavigator::Insert));
    QCOMPARE(seasons->state(), db::DataSetState::Insert);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1999"));
    QTRY_VERIFY(grid->cellEditor());

    // The Edit button takes no focus: releasing it is no leave of the grid.
    QVERIFY(m_window->setEditMode(false));
    // Neither the cache nor the table gained a row: the insert was cancelled, not posted.
    QCOMPARE(seasons->state(), db::DataSetState::Browse);
    QCOMPARE(seasons->recordCount(), rows);
    QCOMPARE(m_window->stored(QStringLiteral("SELECT COUNT(*) FROM SEASONS")), seasonsBefore);
}

void TestFrame::detailsGreyedWithoutDetails()
{
    QVERIFY(openWindow());
    TMainDataModule* dm = m_window->module();
    auto* grid = m_window->find<ui::DBGrid>("dbgPlankton1");
    auto* details = m_window->find<QWidget>("dbgPlankton2");
    auto* navigator = m_window->find<QWidget>("dbnPlankton2");
    QVERIFY(grid && details && navigator);
    QTRY_VERIFY(!dm->dtsPlankton->isEmpty());

    // A taxon row of the current sample with sub-taxon counts and one without.
    const QList<QVariantList> rows = m_window->storedRows(
        QStringLiteral(
            "SELECT P.ID, (SELECT COUNT(*) FROM DETAILS_PL D WHERE D.PARENT = P.ID) FROM PLANKTON P "
            "WHERE P.SAMPLE = ?"),
        {dm->dtsSamples1->field(QStringLiteral("ID"))->value()});
    // Indexes into dtsPlankton, with -1 for none found; the loop keeps the last row of each kind.
    int withDetails = -1;
    int without = -1;
    for (int row = 0; row < dm->dtsPlankton->recordCount(); ++row) {
        const QVariant id = dm->dtsPlankton->field(QStringLiteral("ID"))->value(row);
        for (const QVariantList& stored : rows)
            if (stored.at(0) == id)
                (stored.at(1).toInt() > 0 ? withDetails : without) = row;
    }
    QVERIFY2(withDetails >= 0 && without >= 0, "the first sample has no taxon row of each kind");

    // The greying rule must hold both while browsing and while editing.
    for (bool editing : {false, true}) {
        QVERIFY(m_window->setEditMode(editing));
        QVERIFY(clickCell(grid, without, 0));
        QTRY_VERIFY(dm->dtsDetails->isActive() && dm->dtsDetails->isEmpty() &&
                    dm->dtsPlankton->currentRow() == without);
        // Enabled states are compared only after waitForIdle returns, not right after the row
        // changes.
        QVERIFY(waitForIdle(m_window->form()));
        QVERIFY(!details->isEnabled());
        QVERIFY(!navigator->isEnabled());

        QVERIFY(clickCell(grid, withDetails, 0));
        QTRY_VERIFY(!dm->dtsDetails->isEmpty());
        QVERIFY(waitForIdle(m_window->form()));
        QVERIFY(details->isEnabled());
        QVERIFY(navigator->isEnabled());
    }
}

void TestFrame::mapAndChartEnabling()
{
    // A year without benthos samples, made before the window reads the years; the last of them.
    makeFixture();
    // GEN_ID takes the next value from the generator for the key. No sample refers to 2090, so
    // that year has no benthos data.
    m_window->execute(QStringLiteral("INSERT INTO YEARS (ID, \"YEAR\", FROM_DATE, TILL_DATE) "
                                     "VALUES (GEN_ID(GEN_YEARS_ID, 1), 2090, '2090-01-01', '2090-12-31')"));
    QVERIFY(openWindow());
    TMainDataModule* dm = m_window->module();
    auto* map = m_window->find<QAction>("acMap");
    auto* chart = m_window->find<QAction>("acChart");
    QVERIFY(waitForIdle(m_window->form()));
    // At start, on the zooplankton page, both actions are enabled.
    QVERIFY(map->isEnabled());
    QVERIFY(chart->isEnabled());
    QVERIFY(m_window->find<QToolButton>("tbtnMap")->isEnabled());

    // A station being edited: no map; a taxon row being edited: no chart.
    QVERIFY(m_window->setEditMode(true));
    // Editing a station disables only the map, and editing a plankton row disables only the chart.
    // Each edit is cancelled before the next, so only one is pending at a time.
    QVERIFY(dm->dtsStations->edit());
    QVERIFY(waitForIdle(m_window->form()));
    QVERIFY(!map->isEnabled());
    QVERIFY(chart->isEnabled());
    dm->dtsStations->cancel();
    QVERIFY(dm->dtsPlankton->edit());
    QVERIFY(waitForIdle(m_window->form()));
    QVERIFY(map->isEnabled());
    QVERIFY(!chart->isEnabled());
    dm->dtsPlankton->cancel();

    // The zoobenthos page asks its own datasets: the empty year has neither.
    QVERIFY(m_window->showPage(1));
    QVERIFY(waitForIdle(m_window->form()));
    // The zoobenthos page's first year has data, so both actions are enabled again there.
    QVERIFY(map->isEnabled());
    QVERIFY(chart->isEnabled());
    auto* years = m_window->find<ui::DBGrid>("dbgYears");
    // rowOf gives the grid row whose YEAR column shows 2090, or a negative value if none does.
    const int empty = rowOf(years, QStringLiteral("YEAR"), QStringLiteral("2090"));
    QVERIFY(empty >= 0);
    QVERIFY(clickCell(years, empty, 0));
    QTRY_VERIFY(dm->dtsYears->currentRow() == empty && dm->dtsSamples2->isActive() &&
                dm->dtsSamples2->isEmpty());
    QVERIFY(waitForIdle(m_window->form()));
    QVERIFY(!map->isEnabled());
    QVERIFY(!chart->isEnabled());
    // The tool button follows its action's enabled state.
    QVERIFY(!m_window->find<QToolButton>("tbtnChart")->isEnabled());
}

void TestFrame::failedDelayedReadShowsTheErrorBox()
{
    QVERIFY(openWindow());
    TMainDataModule* dm = m_window->module();
    auto* seasons = m_window->find<ui::DBGrid>("dbgSeasons1");
    auto* stations = m_window->find<ui::DBGrid>("dbgStations1");
    // The record count and the current ID are kept, to show afterwards that the failed re-read
    // changed neither.
    const int rows = dm->dtsStations->recordCount();
    const QVariant visit = dm->dtsStations->field(QStringLiteral("ID"))->value();
    QVERIFY(rows > 0);
    QCOMPARE(stations->model()->rowCount(), rows);

    // The server ends the program's connection (as an administrator may): the next re-read of
    // the visits, 300 ms after the season changes, fails.
    m_window->execute(
        QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    QString message;
    // Set up before the click: it answers the message box with OK and stores its text in message,
    // and waitDone fails with failure() if no box appears.
    ModalHandler errorBox(ModalHandler::okOnMessageBox(&message));
    // Row 1 is another season, so selecting it starts the delayed re-read of the stations.
    QVERIFY(clickCell(seasons, 1, 0));
    QVERIFY2(errorBox.waitDone(), qPrintable(errorBox.failure()));
    // The error text must contain "shutdown".
    QVERIFY2(message.contains(QStringLiteral("shutdown")), qPrintable(message));
    // The visits of before stay.
    QCOMPARE(dm->dtsStations->recordCount(), rows);
    QCOMPARE(dm->dtsStations->field(QStringLiteral("ID"))->value(), visit);
    QCOMPARE(stations->model()->rowCount(), rows);
}

void TestFrame::exitCloses()
{
    QVERIFY(openWindow());
    TMainForm* form = m_window->form();
    // ToolButton2 is the Exit button, as listed in the tool bar table above.
    QTest::mouseClick(m_window->find<QToolButton>("ToolButton2"), Qt::LeftButton);
    // QTRY_VERIFY waits, because the window may close only after the click has been processed.
    QTRY_VERIFY(!form->isVisible());
}

// QTEST_MAIN supplies main(); the moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
