#pragma once

#include <QString>
#include <QTemporaryDir>

namespace fb {

class DatabaseFile;

// A private copy of a database file that this process may read but not write, switched to
// read-only mode so that the engine will open it. The engine attaches only to files it can
// write unless their database is in read-only mode, and that mode can't be set on a file that
// can't be written: a copy is the one way to browse such a file (an archive, a read-only
// medium) with this engine. The original is only ever read.
class ReadOnlyCopy
{
public:
    // Copies `path` into a private temporary folder and puts the copy in read-only mode. Throws
    // fb::Error when there is no room for the copy or when the original keeps changing while
    // it is copied (a process that may write it is at work).
    ReadOnlyCopy(const QString& path, const DatabaseFile& original);
    ReadOnlyCopy(const ReadOnlyCopy&) = delete;
    ReadOnlyCopy& operator=(const ReadOnlyCopy&) = delete;

    QString path() const { return m_path; }
    // Removes the copy now: once attached, the engine keeps reading it through its open file.
    void remove();

private:
    bool copyOnce(const QString& original, const DatabaseFile& before);

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace fb
