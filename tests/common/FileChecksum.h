#pragma once
// A file's content in brief, to tell that it stayed byte for byte as it was.

#include <QCryptographicHash>
#include <QFile>

inline QByteArray fileChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}
