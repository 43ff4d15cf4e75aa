/*
 * Builds the text of an import's result: summaryText puts the counts first and appends the capped
 * list that failureLines makes, which can also be used alone.
 */
#include "spreadsheet/import_outcome.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"

#include <algorithm>

QString ImportOutcome::summaryText(const ExcelImportSummary& summary) {
    QStringList lines{CountText::trParams(QStringLiteral("import_summary"), QStringLiteral("created"), summary.created,
                                          {{QStringLiteral("failed"), QString::number(summary.failed.size())}})};
    lines << failureLines(summary.failed);
    return lines.join(QLatin1Char('\n'));
}

QStringList ImportOutcome::failureLines(const std::vector<ExcelRowFailure>& failed) {
    QStringList lines;
    const int listed = std::min(int(failed.size()), listedFailures);
    for (int i = 0; i < listed; ++i) {
        const ExcelRowFailure& f = failed[size_t(i)];
        // The reason goes in last, so a "{row}" inside it stays as it is.
        lines << AppTranslations::tr(QStringLiteral("import_failed_row"))
                     .replace(QStringLiteral("{row}"), QString::number(f.number))
                     .replace(QStringLiteral("{reason}"), f.reason);
    }
    // With 10 failures, 8 are listed and this line counts the other 2; with 8 or fewer it is
    // absent.
    if (int(failed.size()) > listed)
        lines << AppTranslations::tr(QStringLiteral("import_more_failures"))
                     .replace(QStringLiteral("{count}"), QString::number(int(failed.size()) - listed));
    return lines;
}
