/*
 * Sets up a test run on a fresh demo database and the main window over it, and gives tests mouse
 * helpers and a way to answer modal dialogs. open builds the database file in a temporary folder
 * with an external tool, creates the data module and waits for its datasets, then creates, shows
 * and activates the main form. Each failing step writes a reason to *error and returns false. The
 * module and form are also published through the global MainDataModule and MainForm pointers.
 * stored, storedRows and execute reach the same file through sqlprobe with the saved connection
 * parameters.
 */
#include "pages_zooFixture.h"

#include "MainDataModule.h"
#include "MainForm.h"
#include "SqlProbe.h"
#include "ZooplanktonPage.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <fb/Error.h>
#include <fb/Statement.h>
#include <fb/Transaction.h>
#include <ui/DBGrid.h>
#include <ui/DBTreeView.h>
#include <ui/GridSearchDialog.h>
#include <ui/ProgramFonts.h>

namespace zoo {

ZooFixture::ZooFixture() = default;

// The destructor closes, so a fixture that is never closed by hand still deletes its window and
// data module.
ZooFixture::~ZooFixture()
{
    close();
}

bool ZooFixture::open(QString* error)
{
    // m_dir is the temporary folder; without it there is nowhere to put the database, so open
    // stops before starting the tool.
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    m_params.database = m_dir.filePath(QStringLiteral("DATA_Velmar.fdb"));
    m_params.password = QStringLiteral("plumbline");
    QProcess tool;
    // The tool is run as "create <path> --demo" and given up to 120000 ms; a timeout, a crash and
    // a nonzero exit code all count as failure, with the tool's standard error in the message.
    tool.start(QStringLiteral(VELMAR_DB_TOOL),
               {QStringLiteral("create"), m_params.database, QStringLiteral("--demo")});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QStringLiteral("velmar-db failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    if (!ui::ProgramFonts::registerTahoma()) {
        *error = QStringLiteral("Tahoma is not installed (fonts-wine)");
        return false;
    }
    // The variable is set before the data module is constructed, so it is already in the process
    // environment when the module and the form are built.
    qputenv("VELMAR_DATABASE", m_params.database.toLocal8Bit());
    try {
        m_module = std::make_unique<TMainDataModule>();
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // The fixture keeps ownership in m_module; the global only points at it.
    MainDataModule = m_module.get();
    TMainDataModule* m = m_module.get();
    // The datasets may open after construction, so this polls for up to 10000 ms until both
    // dtsDetails and dtsTaxonsP2 are active.
    if (!QTest::qWaitFor([m] { return m->dtsDetails->isActive() && m->dtsTaxonsP2->isActive(); }, 10000)) {
        *error = QStringLiteral("the zooplankton chain didn't open");
        return false;
    }

    // Started with the edit switch, as a user who may edit.
    auto* form = new TMainForm({QStringLiteral("velmar"), TMainForm::editSwitch()});
    MainForm = form;
    m_window = form;
    if (!form->findChild<TZooplanktonPage*>()) {
        *error = QStringLiteral("the main window shows no zooplankton page");
        return false;
    }
    // Tests send clicks and keys to the active window, so open fails if the form doesn't become
    // active.
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window)) {
        *error = QStringLiteral("the window didn't become active");
        return false;
    }
    return true;
}

void ZooFixture::close()
{
    // The window goes first, while the data module it was built over still exists.
    delete m_window;
    m_module.reset();
}

void ZooFixture::setEditMode(bool on)
{
    auto* button = find<QToolButton>("tbtnEdit");
    QVERIFY(button && button->isVisible());
    // The button is clicked only when its state differs from the one asked for, so asking twice
    // for the same state clicks once; the final compare fails the test if the click didn't toggle
    // it.
    if (button->isChecked() != on)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->isChecked(), on);
}

QList<QVariantList> ZooFixture::storedRows(const QString& sql, const QVariantList& values) const
{
    // These three need a successful open, since m_params gets the database path and password
    // there.
    return sqlprobe::rows(m_params, sql, values);
}

QVariant ZooFixture::stored(const QString& sql, const QVariantList& values) const
{
    return sqlprobe::value(m_params, sql, values);
}

void ZooFixture::execute(const QString& sql, const QVariantList& values) const
{
    sqlprobe::execute(m_params, sql, values);
}

namespace {

// A click into a window that isn't active activates it first, as on the screen (the offscreen
// platform doesn't give the activation back when a modal dialog closes).
void activateWindowOf(QWidget* widget)
{
    // window() is the top-level window, which is what must be active, not the widget itself.
    QWidget* window = widget->window();
    if (window->isActiveWindow())
        return;
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

void clickButton(ui::DBNavigator* navigator, ui::DBNavigator::Button button)
{
    QToolButton* b = navigator->button(button);
    // A hidden or disabled button would take the click and do nothing, so it fails here with a
    // message instead.
    QVERIFY2(b && b->isVisible() && b->isEnabled(), "navigator button not available");
    QTest::mouseClick(b, Qt::LeftButton);
}

void clickCell(ui::DBGrid* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    QVERIFY(index.isValid());
    activateWindowOf(grid);
    // The cell is scrolled into view before visualRect is read, and the click goes to the viewport
    // at the rectangle's center.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void clickNode(ui::DBTreeView* tree, const QModelIndex& node)
{
    QVERIFY(node.isValid());
    activateWindowOf(tree);
    tree->scrollTo(node);
    const QRect r = tree->visualRect(node);
    QVERIFY(!r.isEmpty());
    // The click lands 8 pixels in from the node's left edge at its vertical middle, not at the
    // rectangle's center.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
}

void clickInto(QWidget* widget)
{
    activateWindowOf(widget);
    QWidget* target = widget;
    // A scroll area takes mouse input on its viewport, so the click goes there, at (4, 4) near the
    // top-left corner.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        target = area->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
}

ModalHandler::ModalHandler(std::function<void(QWidget*)> action)
    : m_action(std::move(action)), m_timer(std::make_unique<QTimer>()),
      m_before(QApplication::activeModalWidget())
{
    m_timer->setInterval(20);
    // Every 20 ms the timer looks for an active, visible modal widget other than m_before; the
    // first one found stops the timer, sets m_done and is passed to the action, so the action runs
    // at most once, and only while an event loop runs.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_before || !modal->isVisible())
            return;
        m_timer->stop();
        m_done = true;
        m_action(modal);
    });
    m_timer->start();
}

ModalHandler::~ModalHandler() = default;

int rowOf(ui::DBGrid* grid, const QString& field, const QString& text)
{
    // A negative column means the field isn't shown, giving -1; otherwise rows are scanned from
    // the top and the first whose cell text equals text wins, e.g. "2091" in the YEAR column.
    const int column = grid->columnOf(field);
    if (column < 0)
        return -1;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, column).data().toString() == text)
            return row;
    return -1;
}

} // namespace zoo
