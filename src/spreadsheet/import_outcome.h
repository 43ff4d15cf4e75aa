#pragma once

#include "spreadsheet/excel_service.h"

#include <QString>

// How an import sheet's import ended: refused before anything was written (fields left
// unmapped), failed on the way (what was written before stays), or done with its summary.
struct ImportOutcome {
    enum class Kind { refused, failed, done };
    Kind kind = Kind::refused;
    QString message;  // the toast's text
    QString title;    // the toast's title
    ExcelImportSummary summary;

    bool done() const { return kind == Kind::done; }
    // The summary box's text: the counts, then the first failed rows with their reason.
    static QString summaryText(const ExcelImportSummary& summary);
    // The first failed rows with their reason, then "… and N more".
    static QStringList failureLines(const std::vector<ExcelRowFailure>& failed);
    // The failed rows listed by name before "… and N more".
    static constexpr int listedFailures = 8;
};
