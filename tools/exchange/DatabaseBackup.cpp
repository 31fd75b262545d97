/*
 * Runs the engine's backup and restore services between a database and a file. backup streams into
 * a QSaveFile and commits only a non-empty result, so a failed or empty backup leaves any earlier
 * file untouched. restore refuses a local target that already exists and removes the local target
 * file when the restore throws.
 */
#include "DatabaseBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fb/BackupService.h>
#include <fb/Error.h>
#include <fb/Service.h>
#include <stdexcept>

namespace exchange {

qint64 DatabaseBackup::backup(const fb::ConnectionParams& database, const QString& file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Can't write %1: %2").arg(file, out.errorString()).toStdString());
    fb::BackupService(database).backup(out);
    const qint64 size = out.size();
    // Checked before commit, so an empty output is discarded rather than replacing an existing
    // file.
    if (size == 0)
        throw std::runtime_error(
            QStringLiteral("The engine wrote an empty backup of %1.").arg(database.database).toStdString());
    if (!out.commit())
        throw std::runtime_error(
            QStringLiteral("Can't write %1: %2").arg(file, out.errorString()).toStdString());
    return size;
}

void DatabaseBackup::restore(const QString& file, const fb::ConnectionParams& target)
{
    const fb::ServiceLocation where = fb::ServiceLocation::of(target.database);
    // Existence can be checked only for a local path; a server target is not checked here.
    if (where.isLocal() && QFileInfo::exists(target.database))
        throw std::runtime_error(QStringLiteral("%1 already exists; restore never replaces a database.")
                                     .arg(target.database)
                                     .toStdString());
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Can't read %1: %2").arg(file, in.errorString()).toStdString());
    try {
        fb::BackupService(target).restore(in);
    } catch (...) {
        // The engine may have begun the new file before it failed.
        if (where.isLocal())
            QFile::remove(target.database);
        throw;
    }
}

} // namespace exchange
