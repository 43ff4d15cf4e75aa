#pragma once

#include <unzip.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// An archive of the given parts, deflated, for the reader's hostile and damaged cases.
inline bool writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts) {
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& [name, bytes] : parts) {
        ok = ok && zipOpenNewFileInZip64(zf, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// One part of an archive, none when it is absent.
inline std::optional<QByteArray> readZipPart(const QString& path, const QString& name) {
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (!zf) return std::nullopt;
    std::optional<QByteArray> out;
    if (unzLocateFile(zf, name.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        QByteArray bytes;
        char chunk[4096];
        for (int n; (n = unzReadCurrentFile(zf, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
        unzCloseCurrentFile(zf);
        out = bytes;
    }
    unzClose(zf);
    return out;
}
