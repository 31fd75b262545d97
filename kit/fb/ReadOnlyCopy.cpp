/*
 * Makes a private, read-only copy of a database file. The constructor creates a temporary folder,
 * then copies the file into it up to Attempts times until one pass finds the original unchanged.
 * It then attaches once with makeReadOnly set and detaches. copyOnce judges "unchanged" by
 * comparing the modification time, the size and the next-transaction counter of the DatabaseFile
 * read beforehand against both the original and the copy. remove deletes the copy and its folder.
 */
#include "ReadOnlyCopy.h"

#include "Attachment.h"
#include "DatabaseFile.h"
#include "Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fb {

namespace {

constexpr int Attempts = 3;

QString text(const char* source)
{
    return QCoreApplication::translate("fb::ReadOnlyCopy", source);
}

} // namespace

ReadOnlyCopy::ReadOnlyCopy(const QString& path, const DatabaseFile& original)
    : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("velmar-readonly-XXXXXX")))
{
    if (!m_dir.isValid())
        throw Error(text("The database file %1 can't be written, and no private copy to read it from can be "
                         "made in %2: %3")
                        .arg(path, QDir::tempPath(), m_dir.errorString()));
    m_path = m_dir.filePath(QFileInfo(path).fileName());
    bool copied = false;
    // The loop stops at the first pass that finds the original unchanged. A throw from copyOnce,
    // on an open or write failure, leaves the constructor at once and does not count as a failed
    // attempt.
    for (int attempt = 0; attempt < Attempts && !copied; ++attempt)
        copied = copyOnce(path, original);
    if (!copied)
        throw Error(text("The database file %1 can't be written, and it kept changing while a copy to read "
                         "it from was made: another program is writing to it. Try again later.")
                        .arg(path));
    ConnectionParams params;
    params.database = m_path;
    params.makeReadOnly = true;
    // The attachment is made only so that makeReadOnly takes effect on the copy, so it is detached
    // straight away.
    Attachment::attach(params).detach();
}

bool ReadOnlyCopy::copyOnce(const QString& original, const DatabaseFile& before)
{
    const QFileInfo info(original);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    // Each pass starts with no file at m_path, so nothing from an earlier failed pass is left
    // behind.
    QFile::remove(m_path);
    QFile source(original);
    QFile target(m_path);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        throw Error(
            text("The database file %1 can't be written, and it can't be copied to %2 to be read from "
                 "there: %3")
                .arg(original, m_path, source.isOpen() ? target.errorString() : source.errorString()));
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty()) {
        if (target.write(block) != block.size())
            throw Error(
                text("The database file %1 can't be written, and a copy to read it from can't be made "
                     "in %2: %3")
                    .arg(original, m_dir.path(), target.errorString()));
    }
    target.close();
    // Unchanged while it was copied: same length, same time, same transaction counter.
    const QFileInfo after(original);
    // The original and the copy must both still show the counter that was read before the pass. A
    // writer that commits during the copy moves that counter on, even if the time and size look
    // the same.
    return after.lastModified() == modified && after.size() == size && target.size() == size &&
           DatabaseFile::inspect(original).nextTransaction() == before.nextTransaction() &&
           DatabaseFile::inspect(m_path).nextTransaction() == before.nextTransaction();
}

void ReadOnlyCopy::remove()
{
    QFile::remove(m_path);
    m_dir.remove();
}

} // namespace fb
