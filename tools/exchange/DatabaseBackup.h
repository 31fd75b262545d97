#pragma once

#include <QString>
#include <fb/Attachment.h>

namespace exchange {

// Backups through the engine's own backup service, never by copying the database file: safe
// while the program or anything else works on the same database.
class DatabaseBackup
{
public:
    // Writes the backup of `database` to `file`; an existing file is replaced only by a complete
    // backup. Returns the backup's size in bytes. Throws fb::Error or std::runtime_error.
    static qint64 backup(const fb::ConnectionParams& database, const QString& file);
    // Makes the new database `target` from `file`. Refuses a target that exists; a restore that
    // fails leaves no half-made database behind.
    static void restore(const QString& file, const fb::ConnectionParams& target);
};

} // namespace exchange
