#pragma once

#include <QString>
#include <QList>
#include <QStringList>

// Writes the blank workbooks that users fill in for an import.
class XlsxTemplateWriter {
public:
    // The fixed message of every failure to write a template.
    static inline const QString failureMessage = QStringLiteral("Impossible de générer le template");

    // A workbook of one sheet whose first row holds the headers as text cells, and nothing
    // else, at path (its folder made when missing), replacing a file there only once the new
    // one is whole. The textColumns (from 0) are formatted as text, so that what is typed there
    // stays as typed (a barcode's leading zeros). Throws dorvik::Error with failureMessage when
    // it cannot be written.
    static void write(const QString& path, const QString& sheetName, const QStringList& headers,
                      const QList<int>& textColumns = {});
};
