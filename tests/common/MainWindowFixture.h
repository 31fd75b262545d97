#pragma once
// The main window as start-up makes it, on a private copy of the demo database: for the tests
// of the window, its pages and the windows it opens. Declare the suite with
//
//     velmar_add_test(NAME x SOURCES tst_x.cpp WINDOW)
//
// and give every test function a fixture of its own, so that each runs alone and in any order:
//
//     void init()
//     {
//         m_window = std::make_unique<MainWindowFixture>();
//         // m_window->execute("INSERT ..."): rows the test needs before the window reads them
//         QString error;
//         QVERIFY2(m_window->open(&error), qPrintable(error));
//     }
//     void cleanup() { m_window.reset(); }
//
// Helpers that check something return false once a check failed, and the failure is already
// reported: call them inside QVERIFY, so that the test stops there.
//
//     QVERIFY(m_window->setEditMode(true));
//     QVERIFY(clickCell(grid, 0, 1));
//
// Modal dialogs and message boxes are answered with ModalHandler (ModalHandler.h).

#include "ModalHandler.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <fb/Attachment.h>
#include <memory>
#include <ui/DBNavigator.h>

class DemoDatabase;
class QModelIndex;
class QTabWidget;
class TMainDataModule;
class TMainForm;

namespace ui {
class DBGrid;
class DBTreeView;
} // namespace ui

class MainWindowFixture
{
public:
    // The program's command line with the edit switch, as a user who may edit starts it.
    static QStringList editSwitchCommandLine();

    // Copies the demo database; throws fb::Error when it can't.
    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // Creates the data module on the copy and the main window with `arguments`, shows the
    // window and waits until both chains have been read; false with the reason in `error`.
    [[nodiscard]] bool open(QString* error, const QStringList& arguments = editSwitchCommandLine());
    // Destroys the window and then the data module, as shutdown does.
    void close();

    TMainForm* form() const;
    TMainDataModule* module() const { return m_module.get(); }
    const fb::ConnectionParams& databaseParams() const;
    QString databasePath() const;

    template <class T> T* find(const char* name) const
    {
        return m_form ? m_form->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    // Edit mode turned on or off as the user does it, by a click on tbtnEdit.
    [[nodiscard]] bool setEditMode(bool on);
    // A page chosen as the user chooses it, by a click on its tab.
    [[nodiscard]] bool showPage(int index);
    // The window active again after a dialog, as the window manager makes it (the offscreen
    // platform leaves no window active when a dialog closes).
    [[nodiscard]] bool reactivate();

    // What the database holds, read through a connection of its own.
    QVariant stored(const QString& sql, const QVariantList& values = {}) const;
    QList<QVariantList> storedRows(const QString& sql, const QVariantList& values = {}) const;
    // Runs a statement through such a connection, committed.
    void execute(const QString& sql, const QVariantList& values = {}) const;

private:
    std::unique_ptr<DemoDatabase> m_database;
    std::unique_ptr<TMainDataModule> m_module;
    QPointer<QWidget> m_form;
};

// --- driving the window by mouse and keys; each activates the control's window first, as a
// click on the screen does ---

[[nodiscard]] bool clickButton(ui::DBNavigator* navigator, ui::DBNavigator::Button button);
// Clicks the grid's cell; the dataset follows the grid's current row from the event loop.
[[nodiscard]] bool clickCell(ui::DBGrid* grid, int row, int column = 0);
[[nodiscard]] bool clickNode(ui::DBTreeView* tree, const QModelIndex& node);
// Clicks into a control, which takes the focus as a click gives it.
[[nodiscard]] bool clickInto(QWidget* widget);
[[nodiscard]] bool clickTab(QTabWidget* pages, int index);
// Lets the window's idle handlers run once.
[[nodiscard]] bool waitForIdle(QWidget* window);

// The row of `grid` whose `field` shows `text`, or -1.
int rowOf(ui::DBGrid* grid, const QString& field, const QString& text);
QString cellText(ui::DBGrid* grid, int row, const QString& field);
