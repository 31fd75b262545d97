#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// The engine keeps the list of trace sessions in a file fb_trace_XXXXXX of the lock folder,
// named in the shared header fb12_trace and held open by every process that uses it. A
// process that is killed never removes it, and the next process to find no live user makes a
// new one, so after kill -9 the old files pile up. This removes those of this user that no
// header names and no process holds open (for root: all such files, as it sees every process).
class StaleTraceFiles
{
public:
    // The engine's lock folder: FIREBIRD_LOCK, else /tmp/firebird.
    static QString lockFolder();
    // Removes the stale files; returns the paths removed. Never throws.
    static QStringList remove(const QString& lockFolder);
};

} // namespace fb
