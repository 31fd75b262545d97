/*
 * Runs an Xvfb X server and an openbox window manager as child processes, and answers window
 * queries and actions by running xdotool and wmctrl against them. start() launches the server,
 * reads the display number it reports into m_name, then starts openbox and polls wmctrl until the
 * manager answers. Every later tool call and the environment given to test programs depend on that
 * name. Each tool call is a short-lived QProcess with DISPLAY set, limited to five seconds, that
 * succeeds on a normal exit with code 0. stop(), which the destructor also runs, ends the window
 * manager before the server; loseServer() ends only the server.
 */
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace {

// start() shares one deadline of this length between the server's report and the window manager's
// readiness; neither step gets a limit of its own.
constexpr int StartMilliseconds = 10000;
constexpr int ToolMilliseconds = 5000;

// Sends terminate first and waits up to 3 s, then kills and waits another 3 s. It returns at once
// for a process that isn't running, so stop() does nothing after a failed start or when it is
// called a second time.
void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

// Looks each of the four programs up on PATH. It returns the names that weren't found, or an empty
// list when all are present, so a test can skip itself before calling start().
QStringList VirtualDisplay::missingTools()
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing;
}

bool VirtualDisplay::start(QString* error)
{
    // -displayfd makes the server pick a free display number and report it once it accepts
    // connections.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // "-displayfd 1" makes the server write the number to its standard output. That is why the
    // channels stay separate: standard error is kept for the failure message.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24")});
    QByteArray number;
    const QDeadlineTimer deadline(StartMilliseconds);
    // Output can arrive in pieces, so the loop reads until a newline ends the number or the
    // deadline passes. Each wait lasts at least 1 ms.
    while (!number.contains('\n') && !deadline.hasExpired()) {
        if (!m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        number += m_server.readAllStandardOutput();
    }
    // Without a newline, the number is incomplete or absent. `error` must not be null here, and
    // stop() ends the server if it is still running.
    if (!number.contains('\n')) {
        *error =
            QStringLiteral("Xvfb didn't start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        stop();
        return false;
    }
    // Output "99\n" is trimmed and becomes the name ":99".
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // openbox gets DISPLAY through environment(), so m_name must already be set. Its standard
    // output is discarded and its errors go to the test's own standard error.
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("openbox"), {});
    // The window manager is ready once it announces itself on the root window.
    while (!deadline.hasExpired()) {
        if (runTool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}))
            return true;
        if (m_windowManager.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    *error = QStringLiteral("openbox didn't start on ") + m_name;
    stop();
    return false;
}

void VirtualDisplay::stop()
{
    endProcess(m_windowManager);
    endProcess(m_server);
}

// Before start() succeeds, m_name is empty, so DISPLAY is set to an empty value.
QProcessEnvironment VirtualDisplay::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_name);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return base;
}

// A tool that runs past five seconds is killed and counts as a failure, and its output isn't
// captured. Otherwise `output` receives standard output even when the exit code isn't 0.
bool VirtualDisplay::runTool(const QString& program, const QStringList& args, QString* output) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, args);
    if (!tool.waitForFinished(ToolMilliseconds)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Window ids come back one per line. Each id is then asked for its name and its geometry, and a
// window for which either query fails is left out. In the geometry, "WIDTH=640" becomes width 640
// through mid(6); other lines are ignored.
QList<VirtualDisplay::Window> VirtualDisplay::visibleWindows(qint64 pid) const
{
    QList<Window> windows;
    QString ids;
    // xdotool ends with status 1 when nothing matches.
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(pid)},
            &ids);
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        Window window{id.trimmed(), {}, {}};
        QString name, geometry;
        if (!runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window.id}, &name) ||
            !runTool(QStringLiteral("xdotool"),
                     {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.id}, &geometry))
            continue; // gone meanwhile
        window.name = name.trimmed();
        for (const QString& line : geometry.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                window.size.setWidth(line.mid(6).toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                window.size.setHeight(line.mid(7).toInt());
        }
        windows << window;
    }
    return windows;
}

// Returns an empty string when xdotool fails.
QString VirtualDisplay::activeWindow() const
{
    QString id;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &id);
    return id.trimmed();
}

bool VirtualDisplay::minimise(const QString& window) const
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
}

// One xdotool run does both steps. --sync waits until the window is active before the key is sent.
bool VirtualDisplay::activateAndPressKey(const QString& window, const QString& key) const
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                               window, QStringLiteral("key"), key});
}

// The position is taken relative to the window, and button 1 is clicked there.
bool VirtualDisplay::click(const QString& window, QPoint position) const
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(position.x()), QString::number(position.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
}

// The window manager is left running; stop() or the destructor ends it.
void VirtualDisplay::loseServer()
{
    // Ended by a signal the server cleans up after itself (its lock file and socket), so that the
    // next one can take the display number; its clients lose their connection all the same.
    endProcess(m_server);
}

// "-i" makes wmctrl read `window` as a numeric id, and "-c" closes the window gracefully.
bool VirtualDisplay::close(const QString& window) const
{
    return runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
}
