#include "spreadsheet/import_outcome.h"

#include "foundation/app_translations.h"

#include <algorithm>

QString ImportOutcome::summaryText(const ExcelImportSummary& summary) {
    QStringList lines{AppTranslations::tr(QStringLiteral("import_summary"))
                          .replace(QStringLiteral("{created}"), QString::number(summary.created))
                          .replace(QStringLiteral("{failed}"), QString::number(summary.failed.size()))};
    const int listed = std::min(int(summary.failed.size()), listedFailures);
    for (int i = 0; i < listed; ++i) {
        const ExcelRowFailure& f = summary.failed[size_t(i)];
        lines << AppTranslations::tr(QStringLiteral("import_failed_row"))
                     .replace(QStringLiteral("{row}"), QString::number(f.number))
                     .replace(QStringLiteral("{reason}"), f.reason);
    }
    if (int(summary.failed.size()) > listed)
        lines << AppTranslations::tr(QStringLiteral("import_more_failures"))
                     .replace(QStringLiteral("{count}"), QString::number(int(summary.failed.size()) - listed));
    return lines.join(QLatin1Char('\n'));
}
