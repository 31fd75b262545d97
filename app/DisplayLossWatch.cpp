/*
 * Installs a process-wide Qt message handler that passes each message on to the handler it
 * replaced, or to stderr if there was none. After that, if the message came on the main thread and
 * the X connection reports an error, it runs the stored callback. The file-level globals hold the
 * active watch and its callback, and the destructor puts the earlier handler back.
 */
#include "DisplayLossWatch.h"

#include <QGuiApplication>
#include <QThread>
#include <cstdio>
#include <utility>
#include <xcb/xcb.h>

namespace {

DisplayLossWatch* g_watch = nullptr;
std::function<void()> g_lost;

} // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> lost)
{
    g_lost = std::move(lost);
    g_watch = this;
    m_previous = qInstallMessageHandler(&DisplayLossWatch::handleMessage);
}

DisplayLossWatch::~DisplayLossWatch()
{
    qInstallMessageHandler(m_previous);
    g_watch = nullptr;
    g_lost = nullptr;
}

bool DisplayLossWatch::displayLost()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

void DisplayLossWatch::handleMessage(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message)
{
    if (g_watch && g_watch->m_previous)
        g_watch->m_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));

    // Only the main thread touches the handler: it made the watch and is the one Qt ends.
    if (qApp && QThread::currentThread() == qApp->thread() && g_lost && displayLost()) {
        // Clearing g_lost before the call means the callback runs at most once, even if it logs
        // messages itself.
        const auto lost = std::exchange(g_lost, nullptr);
        lost();
    }
}
