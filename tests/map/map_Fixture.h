#pragma once
// The data module and the main window on a private copy of the demo database, and the means
// to drive the modal map window that the main window's Map button opens.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <fb/Attachment.h>
#include <functional>
#include <memory>

class DemoDatabase;
class QDialog;
class QWidget;
class TMainDataModule;
class TMainForm;

namespace db {
class DataSet;
}

namespace maptest {

enum Page
{
    Zooplankton = 0,
    Zoobenthos = 1,
};

class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // Copies the demo database, lets `prepare` change it through a connection of its own, then
    // creates the data module and the main window and waits until both pages have read their
    // data. False with the reason in `error`.
    bool open(QString* error, const std::function<void(const fb::ConnectionParams&)>& prepare = {});

    TMainDataModule* module() const { return m_module.get(); }
    TMainForm* form() const;
    const fb::ConnectionParams& params() const;

    // The tab of `page`, clicked as the user does.
    void showPage(Page page);
    // The main window's dataset of the current station and the map's dataset of a page.
    db::DataSet* stations(Page page) const;
    db::DataSet* coordinates(Page page) const;

    // Moves the page to the date window of the first visit (or benthos sample) of a station and
    // makes that visit current; false with the reason when the station has none.
    bool moveToStation(Page page, int station, const QString& letter, QString* error);

    // Clicks the Map button once it is enabled.
    void clickMap();

private:
    std::unique_ptr<DemoDatabase> m_database;
    std::unique_ptr<TMainDataModule> m_module;
    QPointer<QWidget> m_form;
};

// Runs `trigger`, which brings up modal windows, and hands each one to the next of `actions` as
// soon as it shows; a window is closed after its action if still open, and a window beyond the
// actions is closed at once, so that a test never hangs. Returns what came, each by its object
// name ("MapForm") or else its class name ("QMessageBox", "QFileDialog").
QStringList driveModals(const std::function<void()>& trigger,
                        const QList<std::function<void(QWidget*)>>& actions);
// The same for one window: what came, joined by commas ("MapForm"; more than one name when
// windows beyond the action came), or an empty text when nothing came.
QString driveModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& action);

// Runs a waiting event loop, in which idle handlers run, until `condition` holds; false after
// `milliseconds`.
bool waitInLoop(const std::function<bool()>& condition, int milliseconds = 5000);

// The rows of a statement, read through a connection of their own.
QList<QVariantList> rows(const fb::ConnectionParams& params, const QString& sql,
                         const QVariantList& values = {});
void execute(const fb::ConnectionParams& params, const QString& sql, const QVariantList& values = {});

} // namespace maptest
