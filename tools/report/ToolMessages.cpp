/*
 * Writes the tool's one-line messages to stderr, folding multi-line text into one line, and sends
 * Qt's non-debug messages through the same writer.
 */
#include "ToolMessages.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

void ToolMessages::line(const QString& text)
{
    // The database's message goes on in lines that begin with one "-".
    static const QRegularExpression ContinuationMark(QStringLiteral("^-(?!-)\\s*"));
    QStringList parts;
    for (QString part : text.split(u'\n')) {
        part = part.trimmed();
        // The mark is removed only from lines after the first, and a line starting with '--' keeps
        // its dashes. For example, 'error\n- bad key' becomes 'error; bad key'.
        if (!parts.isEmpty())
            part.remove(ContinuationMark);
        if (!part.isEmpty())
            parts << part;
    }
    static QTextStream err(stderr);
    err << "velmar-report: " << parts.join(QStringLiteral("; ")) << '\n';
    err.flush();
}

void ToolMessages::takeQtMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            line(message);
    });
}
