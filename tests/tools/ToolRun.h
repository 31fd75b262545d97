/*
 * Runs the command-line tools as child processes and reads back the files they write. run starts a
 * program, waits for it and returns its exit code with stdout and stderr decoded as UTF-8;
 * velmarDb is run pointed at the tool path the build supplies. unzip and unzipModes each open an
 * archive read-only and give a per-entry map, empty when the archive won't open. csvRecords turns
 * CSV bytes into a list of records, each a list of fields.
 */
#pragma once
// velmar-db and velmar-report run as real processes, and the files they write read back: zip
// entries through libzip, CSV lines split as RFC 4180 says.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <zip.h>

#ifndef VELMAR_DB_TOOL
#error "velmar_add_test(... DEMO) or the suite's own definition gives VELMAR_DB_TOOL"
#endif

namespace toolrun {

struct Result
{
    // Stays -1 when the process timed out or crashed, so a test expecting 0 or 1 fails on it.
    int exitCode = -1;
    QString out;
    QString err;
};

inline Result run(const QString& program, const QStringList& arguments, const QString& workingDir = {},
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result result;
    // 240000 ms is four minutes; a crash counts as failure just like a timeout.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits for the killed process to end before returning, so it doesn't outlive the call.
        process.waitForFinished();
        result.err = program + QStringLiteral(" did not finish normally");
        return result;
    }
    result.exitCode = process.exitCode();
    // Output is read only after the process has finished; stdout and stderr stay on separate
    // channels, so err holds only the tool's error stream.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline Result velmarDb(const QStringList& arguments, const QString& workingDir = {})
{
    return run(QStringLiteral(VELMAR_DB_TOOL), arguments, workingDir);
}

// Every entry of a zip archive by name; empty when the archive can't be read.
// The Unix file modes the archive's entries unpack with, by name.
inline QMap<QString, int> unzipModes(const QString& path)
{
    QMap<QString, int> modes;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return modes;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Entries written on other systems carry no Unix mode and are left out of the map.
        if (zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX)
            modes.insert(QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)),
                         int(attributes >> 16) & 07777);
    }
    // Closes the archive without writing anything back.
    zip_discard(zip);
    return modes;
}

inline QMap<QString, QByteArray> unzip(const QString& path)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return entries;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Entries that fail stat or open are skipped, so the map can hold fewer entries than the
        // archive.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file)
            continue;
        // The buffer is sized from the entry's uncompressed size; the resize below trims it to
        // what was read, or to nothing on a read error.
        QByteArray content(qsizetype(stat.size), '\0');
        const zip_int64_t read = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        content.resize(read < 0 ? 0 : qsizetype(read));
        entries.insert(QString::fromUtf8(stat.name), content);
    }
    zip_discard(zip);
    return entries;
}

// The records of RFC 4180 text: quoted fields may hold separators, quotes and line breaks.
inline QList<QStringList> csvRecords(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes gives one quote: "a""b" reads as a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote opens quoting wherever it appears in a field, not only at its start.
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Keeps a last record with no closing CR LF; input ending in CR LF adds no empty record, and
    // empty input gives no records.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

} // namespace toolrun
