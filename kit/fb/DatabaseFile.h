#pragma once

#include <QString>
#include <QtGlobal>

namespace fb {

// A local database file as it lies on disk, looked at before the engine is let near it. The
// engine writes to the header of a file it attaches even when the rest of it is damaged, so a
// file that fails these checks is refused and stays byte for byte as it was, for salvage.
class DatabaseFile
{
public:
    // True for a connection string that names a database on a server ("host:/path",
    // "host/3051:/path", "inet://host/path"): there is no local file to look at.
    static bool isServerConnection(const QString& database);

    // Reads the header page and the first page inventory page. Throws fb::Error with a clear
    // message when the file is a folder, too short, not a database of this engine, or shorter
    // than the pages its database uses. A missing or unreadable file passes unchecked: the
    // engine says what is wrong with it itself.
    static DatabaseFile inspect(const QString& path);

    // False for a missing or unreadable file, of which nothing else is known.
    bool wasChecked() const { return m_checked; }
    // This process may open the file for writing.
    bool isWritable() const { return m_writable; }
    // The database's own read-only mode, which lets the engine open it from a read-only file.
    bool isMarkedReadOnly() const { return m_markedReadOnly; }
    int pageSize() const { return m_pageSize; }
    // The header's next transaction number: it moves whenever a process writes to the database.
    quint32 nextTransaction() const { return m_nextTransaction; }

private:
    bool m_checked = false;
    bool m_writable = false;
    bool m_markedReadOnly = false;
    int m_pageSize = 0;
    quint32 m_nextTransaction = 0;
};

} // namespace fb
