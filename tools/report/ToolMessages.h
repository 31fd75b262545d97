#pragma once

#include <QString>

// velmar-report's lines on standard error: progress and the one line that tells a failure.
class ToolMessages
{
public:
    // Writes "velmar-report: " and `text` on one line: line breaks in it (a database's message)
    // become "; ".
    static void line(const QString& text);
    // Qt's own warnings go the same way, so that every line on stderr is the tool's.
    static void takeQtMessages();
};
