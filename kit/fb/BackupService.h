#pragma once

#include "Attachment.h"

class QIODevice;

namespace fb {

// The engine's own backup and restore, run by the service manager of the engine that holds the
// database (the local engine for a file, the server for a connection string). The backup
// streams through this process, so the backup file is always written and read here, whichever
// machine holds the database; it is a consistent snapshot even while other connections work.
class BackupService
{
public:
    // `params.database` names the database (file or connection string); user and password
    // authenticate with its service manager.
    explicit BackupService(ConnectionParams params);

    // Writes a backup of the database into `out`. Throws fb::Error on failure.
    void backup(QIODevice& out);
    // Makes the database `params.database` from a backup read from `in`. The engine refuses a
    // database that exists already. Throws fb::Error on failure.
    void restore(QIODevice& in);

private:
    ConnectionParams m_params;
};

} // namespace fb
