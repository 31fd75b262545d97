#pragma once

#include <QtGlobal>
#include <functional>

// Notices that the connection to the X display broke, while the program can still end in order.
// Qt's xcb platform reports a broken connection with a warning and calls exit(1) right after it,
// from the main thread's event processing; so the watch looks at each message logged on the main
// thread and, once the connection has an error, calls `lost` before returning to Qt (once).
// While it exists it stands in front of the message handler that was in force.
class DisplayLossWatch
{
public:
    explicit DisplayLossWatch(std::function<void()> lost);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

    // Whether this process is connected to an X display whose connection has broken.
    static bool displayLost();

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous = nullptr;
};
