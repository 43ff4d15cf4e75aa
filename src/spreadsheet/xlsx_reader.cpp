/*
 * Reads the first sheet of an .xlsx workbook into rows of typed values, and turns column numbers
 * and cells back into text. readFirstSheet follows the package's own links: the workbook names a
 * relation id, the relations give the sheet's path, and the shared strings are loaded before the
 * sheet because its cells refer to them by index. Each part is unpacked whole into memory under
 * XlsxLimits and then parsed as a stream. Any failure leaves as a dorvik::Error, so a caller gets
 * all the rows or none.
 */
#include "spreadsheet/xlsx_reader.h"

#include "errors/error.h"
#include "foundation/app_translations.h"

#include <unzip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Relation {
    QString type;
    QString target;
};

[[noreturn]] void unsupported(const QString& detail) {
    throw dorvik::Error(dorvik::Code::InvalidArgument, XlsxReader::unsupportedFormat, detail);
}

[[noreturn]] void tooLarge(const QString& detail) {
    throw dorvik::Error(dorvik::Code::InvalidArgument, trKey("excel_file_too_large"), detail);
}

// The archive open for reading, closed with its scope.
class Archive {
public:
    // unzOpen64 returns null for a file it cannot open as a zip; get() then gives null and the
    // caller must check it before reading.
    explicit Archive(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Archive() {
        if (zip_) unzClose(zip_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile get() const { return zip_; }

private:
    unzFile zip_;
};

// The part's bytes, read in chunks and refused past the limit whatever its header declares,
// since a hostile archive may understate the size. None when the archive has no such part.
std::optional<QByteArray> readEntry(const Archive& archive, const QString& name, const XlsxLimits& limits) {
    unzFile zip = archive.get();
    constexpr int caseInsensitive = 2;
    // Locating moves the archive's single current entry, on which the calls below work, so parts
    // are read one after another.
    if (unzLocateFile(zip, name.toUtf8().constData(), caseInsensitive) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    // A first refusal from the header alone, before anything is unpacked.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        info.uncompressed_size > quint64(limits.maxEntryBytes))
        tooLarge(name + QStringLiteral(" declares more than the limit"));
    if (unzOpenCurrentFile(zip) != UNZ_OK) unsupported(QStringLiteral("cannot open ") + name);
    QByteArray out;
    char chunk[64 * 1024];
    for (;;) {
        const int n = unzReadCurrentFile(zip, chunk, sizeof chunk);
        if (n < 0) {
            unzCloseCurrentFile(zip);
            unsupported(QStringLiteral("cannot inflate ") + name);
        }
        // 0 marks the end of the entry, a negative number an error.
        if (n == 0) break;
        // Tested before the append, so out never grows beyond maxEntryBytes.
        if (out.size() + n > limits.maxEntryBytes) {
            unzCloseCurrentFile(zip);
            tooLarge(name + QStringLiteral(" inflates past the limit"));
        }
        out.append(chunk, n);
    }
    // Closing an entry that was read to its end also compares its checksum, so damaged content is
    // found here and not returned.
    if (unzCloseCurrentFile(zip) != UNZ_OK) unsupported(QStringLiteral("damaged part ") + name);
    return out;
}

// Parts carry no document type: one is refused rather than read, so that no entity is ever
// declared, let alone resolved.
void checkToken(const QXmlStreamReader& xml, const QString& part) {
    if (xml.tokenType() == QXmlStreamReader::DTD) unsupported(part + QStringLiteral(" declares a document type"));
}

// Call this after each parsing loop: atEnd() is true after an XML error as well, so a truncated
// part would otherwise pass for a complete one.
void checkEnd(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError()) unsupported(part + QStringLiteral(": ") + xml.errorString());
}

QHash<QString, Relation> readRelations(const QByteArray& bytes, const QString& part) {
    QHash<QString, Relation> out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        checkToken(xml, part);
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto a = xml.attributes();
            // Keyed by Id, the name the workbook uses for its sheets. A repeated Id keeps the last
            // relation.
            out.insert(a.value(QLatin1String("Id")).toString(),
                       {a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()});
        }
    }
    checkEnd(xml, part);
    return out;
}

// The relation id of the workbook's first sheet: the r:id of the first <sheet>, whichever
// relationships namespace the file uses.
QString firstSheetRelation(const QByteArray& bytes) {
    const QString part = QStringLiteral("xl/workbook.xml");
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        checkToken(xml, part);
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            // The id is matched by local name and must have a namespace, so a plain id attribute
            // is not taken for the relation.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty()) return a.value().toString();
            unsupported(QStringLiteral("the first sheet names no part"));
        }
    }
    // A parse error is reported before the missing sheet, which may be only its consequence.
    checkEnd(xml, part);
    unsupported(QStringLiteral("the workbook has no sheet"));
}

// A relation's target as a path in the archive: relative to xl/, or absolute from its root.
QString partPath(const QString& target) {
    // worksheets/sheet1.xml and /xl/worksheets/sheet1.xml both become xl/worksheets/sheet1.xml.
    // cleanPath resolves dots, so ../data/s.xml becomes data/s.xml, the form in which entry names
    // are looked up.
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    return QDir::cleanPath(path);
}

// The text of an <si> or <is>: its <t>, or its runs' <t> joined; phonetic hints left out.
QString readRichText(QXmlStreamReader& xml, const QString& part) {
    QString text;
    // Copied, because the view from name() does not stay valid once the reader moves on.
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        checkToken(xml, part);
        if (xml.isEndElement() && xml.name() == end) break;
        if (!xml.isStartElement()) continue;
        // A phonetic run has a <t> of its own, so it must be skipped whole or its text would be
        // joined to the cell's.
        if (xml.name() == QLatin1String("t")) text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("rPh")) xml.skipCurrentElement();
    }
    return text;
}

std::vector<QString> readSharedStrings(const QByteArray& bytes, const XlsxLimits& limits) {
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    std::vector<QString> out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        checkToken(xml, part);
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (qint64(out.size()) >= limits.maxCells) tooLarge(QStringLiteral("too many shared strings"));
            // The position in the vector is the index cells use, so an empty <si> is kept as an
            // empty string; dropping it would shift all that follow.
            out.push_back(readRichText(xml, part));
        }
    }
    checkEnd(xml, part);
    return out;
}

// "B12" → 1 (column B counted from 0); -1 when the reference names no column.
int columnOf(QStringView ref) {
    int col = 0, letters = 0;
    for (const QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) break;
        if (++letters > 3) return -1;  // past XFD, the last column a sheet has
        // Letters count as digits from 1 to 26: AA1 gives 1, then 1 * 26 + 1 = 27, and the result
        // is 26, the column after Z at 25.
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    return letters ? col - 1 : -1;
}

// Gives a whole number as an integer, another finite number as a double, and keeps anything else
// as its text. 3.0 and 3 both become the integer 3, 2.5 stays a double, and an empty text is a
// null value.
docdb::Value numberCell(const QString& text) {
    if (text.isEmpty()) return {};
    bool ok = false;
    const double d = text.toDouble(&ok);  // the C locale: the file's own number form
    if (!ok || !std::isfinite(d)) return text;
    // Below 9.0e15, just under 2^53, a double holds each whole number exactly, so the conversion
    // loses nothing.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) return qint64(d);
    return d;
}

// unvalued is set for a formula whose result the file does not hold.
docdb::Value readCell(QXmlStreamReader& xml, const QString& type, const std::vector<QString>& shared,
                      const QString& part, bool& unvalued) {
    QString v;
    bool hasV = false;
    bool hasFormula = false;
    QString inlineText;
    bool hasInline = false;
    // Consumes the stream up to the closing </c>, so the caller continues with the next cell. The
    // value is interpreted only afterwards, since it depends on the type and on which children
    // were found.
    while (!xml.atEnd()) {
        xml.readNext();
        checkToken(xml, part);
        if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("v")) {
            v = xml.readElementText();
            hasV = true;
        } else if (xml.name() == QLatin1String("is")) {
            inlineText = readRichText(xml, part);
            hasInline = true;
        } else {
            if (xml.name() == QLatin1String("f")) hasFormula = true;
            xml.skipCurrentElement();  // the formula itself: its cached result is in <v>
        }
    }
    // Inline text has no <v>, so it returns before the missing-value test and leaves unvalued as
    // the caller set it.
    if (type == QLatin1String("inlineStr")) return hasInline ? docdb::Value(inlineText) : docdb::Value();
    unvalued = hasFormula && !hasV;
    if (!hasV) return {};
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qint64 i = v.trimmed().toLongLong(&ok);
        // An index outside the table refuses the file, as the cell's text cannot be known. The
        // same happens when a cell uses shared strings and the archive has none.
        if (!ok || i < 0 || i >= qint64(shared.size())) unsupported(part + QStringLiteral(": a shared string out of range"));
        return shared[size_t(i)];
    }
    if (type == QLatin1String("b")) return v.trimmed() == QLatin1String("1");
    // Formula text, error codes and ISO dates stay as written; a result such as 007 keeps its
    // zeros.
    if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) return v;
    return numberCell(v.trimmed());
}

// Returns the rows present in the file, so row numbers may have gaps. Each row has exactly columns
// cells, null where the file has none.
std::vector<XlsxRow> readSheet(const QByteArray& bytes, const QString& part, int columns,
                               const std::vector<QString>& shared, const XlsxLimits& limits) {
    std::vector<XlsxRow> rows;
    qint64 cells = 0;
    int lastRow = 0;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        checkToken(xml, part);
        if (!xml.isStartElement() || xml.name() != QLatin1String("row")) continue;
        if (int(rows.size()) >= limits.maxRows) tooLarge(QStringLiteral("more rows than the limit"));
        bool ok = false;
        const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
        // A row without a usable number follows the previous one: after row 5 it becomes 6, and
        // the first becomes 1.
        XlsxRow row{ok && r > 0 ? r : lastRow + 1, std::vector<docdb::Value>(size_t(std::max(columns, 0)))};
        lastRow = row.number;
        int lastCol = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            checkToken(xml, part);
            if (xml.isEndElement() && xml.name() == QLatin1String("row")) break;
            if (!xml.isStartElement()) continue;
            if (xml.name() != QLatin1String("c")) {
                xml.skipCurrentElement();
                continue;
            }
            // Cells beyond the wanted columns count too, because they still have to be parsed.
            if (++cells > limits.maxCells) tooLarge(QStringLiteral("more cells than the limit"));
            const auto a = xml.attributes();
            const int named = columnOf(a.value(QLatin1String("r")));
            // A cell without a reference sits right after the previous one: after B2 (column 1) it
            // takes column 2.
            const int col = named >= 0 ? named : lastCol + 1;
            lastCol = col;
            bool unvalued = false;
            // Read even when the column is not wanted, as this moves the stream past the cell.
            const docdb::Value value = readCell(xml, a.value(QLatin1String("t")).toString(), shared, part, unvalued);
            if (col < columns) {
                row.cells[size_t(col)] = value;
                if (unvalued) row.formulasWithoutValue.push_back(col);
            }
        }
        rows.push_back(std::move(row));
    }
    // An XML error ends both loops and may leave a partial last row; this check throws before that
    // row can be returned.
    checkEnd(xml, part);
    return rows;
}

}  // namespace

std::vector<XlsxRow> XlsxReader::readFirstSheet(const QString& path, int columns, const XlsxLimits& limits) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw dorvik::Error(dorvik::Code::NotFound, trKey("excel_file_unreadable"), path);
    const Archive zip(path);
    if (!zip.get()) unsupported(QStringLiteral("not a zip archive"));

    const auto workbook = readEntry(zip, QStringLiteral("xl/workbook.xml"), limits);
    if (!workbook) unsupported(QStringLiteral("no xl/workbook.xml"));
    const auto rels = readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), limits);
    if (!rels) unsupported(QStringLiteral("no workbook relations"));
    const QHash<QString, Relation> relations = readRelations(*rels, QStringLiteral("xl/_rels/workbook.xml.rels"));

    const auto sheetRelation = relations.constFind(firstSheetRelation(*workbook));
    if (sheetRelation == relations.cend()) unsupported(QStringLiteral("the first sheet's part is not listed"));
    const QString sheetPart = partPath(sheetRelation->target);

    // The usual path serves when no relation names the part. Matching the end of the type accepts
    // it under whichever namespace prefix the file uses.
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    for (const Relation& r : relations)
        if (r.type.endsWith(QLatin1String("/sharedStrings"))) sharedPart = partPath(r.target);
    std::vector<QString> shared;
    // A workbook without shared strings is valid: the table stays empty, which only matters to a
    // cell that refers to it.
    if (const auto bytes = readEntry(zip, sharedPart, limits)) shared = readSharedStrings(*bytes, limits);

    const auto sheet = readEntry(zip, sheetPart, limits);
    if (!sheet) unsupported(QStringLiteral("no part ") + sheetPart);
    return readSheet(*sheet, sheetPart, columns, shared, limits);
}

QString XlsxReader::columnName(int column) {
    QString name;
    // The inverse of columnOf, with no zero digit, hence n - 1 in both places. Column 27 starts
    // with n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so AB. Column -1 gives an
    // empty name.
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString XlsxReader::cellText(const docdb::Value& cell) {
    switch (cell.type()) {
    case docdb::Value::Type::Null: return QString();
    case docdb::Value::Type::String: return cell.toString();
    case docdb::Value::Type::Bool: return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case docdb::Value::Type::Int: return QString::number(cell.toInt());
    case docdb::Value::Type::Double: {
        const double d = cell.toDouble();
        if (!std::isfinite(d)) return QString();
        // The same bound as in numberCell, so a whole double prints like an integer: 12.0 as 12.
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        // The shortest digits that read back as the same number, never with an exponent.
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    default: return cell.debugString();
    }
}
