/*
 * Names a sheet's columns, then pairs import fields with them by comparing folded header texts, so
 * differences in case, accents or punctuation do not matter.
 */
#include "spreadsheet/import_columns.h"

#include "foundation/app_translations.h"
#include "spreadsheet/xlsx_reader.h"

#include <QSet>

namespace ImportColumns {

QString folded(const QString& header) {
    QString out;
    // The KD form splits "é" into "e" and a combining mark, which is no letter and drops out:
    // "Prix d'achat" gives "prixdachat", and punctuation alone gives an empty text.
    for (const QChar c : header.normalized(QString::NormalizationForm_KD))
        if (c.isLetterOrNumber()) out += c.toCaseFolded();
    return out;
}

QStringList names(const QStringList& headers) {
    QStringList out;
    QSet<QString> seen;
    for (int c = 0; c < headers.size(); ++c) {
        const QString header = headers[c].trimmed();
        const bool usable = !header.isEmpty() && !seen.contains(header);
        out << (usable ? header : ::tr(QStringLiteral("import_column_letter")).replace(QStringLiteral("{letter}"), XlsxReader::columnName(c)));
        seen.insert(out.back());
    }
    return out;
}

QHash<QString, QString> match(const FieldNames& fields, const QStringList& columns) {
    QStringList foldedColumns;
    for (const QString& c : columns) foldedColumns << folded(c);
    QHash<QString, QString> out;
    QSet<int> taken;
    for (const auto& [field, aliases] : fields) {
        QSet<QString> wanted;
        for (const QString& a : aliases) wanted.insert(folded(a));
        // Scans in sheet order, so the leftmost free column wins whatever the order of the
        // aliases; a header that folds to nothing matches no field.
        for (int c = 0; c < columns.size(); ++c) {
            if (taken.contains(c) || foldedColumns[c].isEmpty() || !wanted.contains(foldedColumns[c])) continue;
            out.insert(field, columns[c]);
            taken.insert(c);
            break;
        }
    }
    return out;
}

}  // namespace ImportColumns
