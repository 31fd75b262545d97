#include "StaleTraceFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

namespace fb {

namespace {

const QString TracePrefix = QStringLiteral("fb_trace_");

// Paths that a process holds open, from /proc; only the ones in `folder` are of interest.
QSet<QString> filesHeldOpen(const QString& folder)
{
    QSet<QString> held;
    const QString prefix = folder + QLatin1Char('/') + TracePrefix;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString process = processes.next();
        bool numeric = false;
        QFileInfo(process).fileName().toInt(&numeric);
        if (!numeric)
            continue;
        QDirIterator descriptors(process + QStringLiteral("/fd"), QDir::Files | QDir::System);
        while (descriptors.hasNext()) {
            const QString target = QFileInfo(descriptors.next()).symLinkTarget();
            if (target.startsWith(prefix))
                held.insert(target);
        }
    }
    return held;
}

} // namespace

QString StaleTraceFiles::lockFolder()
{
    const QString configured = qEnvironmentVariable("FIREBIRD_LOCK");
    return QDir::cleanPath(configured.isEmpty() ? QStringLiteral("/tmp/firebird") : configured);
}

QStringList StaleTraceFiles::remove(const QString& lockFolder)
{
    QStringList removed;
    const QString canonical = QFileInfo(lockFolder).canonicalFilePath();
    if (canonical.isEmpty())
        return removed;
    const QDir folder(canonical);
    // Another user's processes are out of sight, unless this is root (whose files the engine
    // hands to its own account).
    const bool seesAll = getuid() == 0;
    QStringList candidates;
    for (const QFileInfo& file :
         folder.entryInfoList({TracePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if ((seesAll || file.ownerId() == getuid()) && !file.isSymLink())
            candidates << file.absoluteFilePath();
    if (candidates.isEmpty())
        return removed;

    // The headers (fb12_trace, and those of other engine versions that share the folder) name
    // the files in use.
    QByteArray headers;
    for (const QFileInfo& header : folder.entryInfoList({QStringLiteral("fb*_trace")}, QDir::Files)) {
        QFile file(header.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            headers += file.read(1 << 20);
    }
    const QSet<QString> held = filesHeldOpen(folder.absolutePath());
    for (const QString& path : std::as_const(candidates)) {
        if (headers.contains(QFile::encodeName(QFileInfo(path).fileName())) || held.contains(path))
            continue;
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}

} // namespace fb
