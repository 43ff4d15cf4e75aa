#pragma once

#include <unzip.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The two parts that make an archive a one-sheet workbook whose sheet is xl/worksheets/sheet1.xml.
inline const QByteArray kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";
inline const QByteArray kWorkbook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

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

// Every part of an archive, in archive order; empty when it cannot be read.
inline std::vector<std::pair<QString, QByteArray>> readZipParts(const QString& path) {
    std::vector<std::pair<QString, QByteArray>> parts;
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (!zf) return parts;
    for (int at = unzGoToFirstFile(zf); at == UNZ_OK; at = unzGoToNextFile(zf)) {
        char name[512];
        if (unzGetCurrentFileInfo64(zf, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (unzOpenCurrentFile(zf) != UNZ_OK) break;
        QByteArray bytes;
        char chunk[4096];
        for (int n; (n = unzReadCurrentFile(zf, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
        unzCloseCurrentFile(zf);
        parts.emplace_back(QString::fromUtf8(name), bytes);
    }
    unzClose(zf);
    return parts;
}

// Rewrites one part of an archive in place, the others copied as they are.
inline bool editZipPart(const QString& path, const QString& name, const std::function<QByteArray(QByteArray)>& edit) {
    std::vector<std::pair<QString, QByteArray>> parts = readZipParts(path);
    bool found = false;
    for (auto& [part, bytes] : parts)
        if (part == name) {
            bytes = edit(bytes);
            found = true;
        }
    return found && QFile::remove(path) && writeZip(path, parts);
}
