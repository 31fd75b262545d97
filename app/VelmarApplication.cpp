#include "VelmarApplication.h"

#include "DialogReportParams1.h"
#include "DialogReportParams2.h"
#include "DisplayLossWatch.h"
#include "InstanceRegistration.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MessageWait.h"
#include "SplashForm.h"

#include <ApplicationError.h>
#include <DatabaseErrorHandler.h>
#include <QDebug>
#include <cstdlib>
#include <fb/ShutdownDeadline.h>
#include <fb/TerminationNotifier.h>
#include <ui/ProgramFonts.h>
#include <ui/WaitCursor.h>

VelmarApplication::VelmarApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    ui::ProgramFonts::registerTahoma();
    ui::ProgramFonts::registerMsSansSerif();
}

VelmarApplication::~VelmarApplication()
{
    destroyLongLivedObjects();
}

int VelmarApplication::run()
{
    m_terminated = false;
    m_shuttingDown = false;
    m_terminationNotifier = std::make_unique<fb::TerminationNotifier>();
    connect(m_terminationNotifier.get(), &fb::TerminationNotifier::received, this, [this] {
        // Ends every event loop, a modal window's too, then shuts down as usual; the bound on
        // the end counts from here.
        fb::ShutdownDeadline::start();
        terminate();
        closeAllWindows();
    });
    const DisplayLossWatch displayLoss([this] { endAfterDisplayLoss(); });
    ui::WaitCursor::start();
    auto splash = std::make_unique<TSplashForm>();
    splash->showAtOnce();

    std::exception_ptr failure;
    try {
        createLongLivedObjects();
        // The splash stays one more second; a request to end is taken here.
        MessageWait::run(SplashMilliseconds);
    } catch (...) {
        failure = std::current_exception();
    }
    splash.reset();
    ui::WaitCursor::end();

    if (failure) {
        reportFailure(failure, true);
        shutDown();
        return 1;
    }
    if (!m_terminated) {
        m_mainForm->show();
        exec();
    }
    shutDown();
    return 0;
}

void VelmarApplication::terminate()
{
    m_terminated = true;
    quit();
}

bool VelmarApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportFailure(std::current_exception());
    }
    return false;
}

void VelmarApplication::shutDown()
{
    fb::ShutdownDeadline::start();
    destroyLongLivedObjects();
    // The caller goes on (main() bounds the rest of the process itself).
    fb::ShutdownDeadline::cancel();
}

void VelmarApplication::endAfterDisplayLoss()
{
    // Qt ends the process as soon as this returns, so the shutdown runs here, from inside the
    // event processing, and ends the process itself. An ordered shutdown under way processes no
    // events and finishes by itself.
    if (m_shuttingDown)
        return;
    fb::ShutdownDeadline::start();
    destroyLongLivedObjects();
    if (InstanceRegistration* registration = InstanceRegistration::current())
        registration->release();
    std::exit(1);
}

void VelmarApplication::createLongLivedObjects()
{
    m_mainDataModule = std::make_unique<TMainDataModule>();
    MainDataModule = m_mainDataModule.get();
    m_mainForm = std::make_unique<TMainForm>();
    MainForm = m_mainForm.get();
    m_dialogReportParams1 = std::make_unique<TDialogReportParams1>();
    DialogReportParams1 = m_dialogReportParams1.get();
    m_dialogReportParams2 = std::make_unique<TDialogReportParams2>();
    DialogReportParams2 = m_dialogReportParams2.get();
}

void VelmarApplication::destroyLongLivedObjects()
{
    m_shuttingDown = true;
    // In reverse order of creation; the data module goes last and closes the connection.
    m_dialogReportParams2.reset();
    m_dialogReportParams1.reset();
    m_mainForm.reset();
    m_mainDataModule.reset();
    m_terminationNotifier.reset();
}

void VelmarApplication::reportFailure(const std::exception_ptr& failure, bool alsoOnStandardError)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // A start that fails also says why on the terminal it was started from, if any.
        if (alsoOnStandardError)
            qCritical().noquote() << applicationTitle() + QStringLiteral(": ") +
                                         DatabaseErrorHandler().messageOf(error);
        showApplicationError(activeWindow(), error);
    } catch (...) {
        showUnknownApplicationError(activeWindow());
    }
}
