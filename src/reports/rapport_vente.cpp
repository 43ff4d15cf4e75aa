/*
 * Gives the reports a common page format, text styles, section headings, tables, date text and
 * file names, so that they look and are named alike. The functions keep no changing state and can
 * be called in any order.
 */
#include "reports/rapport_vente.h"

#include <QRegularExpression>

namespace RapportVente {

namespace {
const QColor kDashGrey{0x75, 0x75, 0x75};
}

pdf::PageFormat pageFormat() { return pdf::PageFormat::a4(); }
pdf::TextStyle titleStyle() { return pdf::TextStyle{}.withBold().withSize(22); }
pdf::TextStyle sectionStyle() { return pdf::TextStyle{}.withBold().withSize(14); }

QString reportFileName(const QString& prefix, const QString& periodLabel) {
    // For example "du 01/03/2026 au 05/03/2026" with the prefix "rapport" gives
    // "rapport_du_01_03_2026_au_05_03_2026".
    static const QRegularExpression unsafe(QStringLiteral("[\\s/\\\\:*?\"<>|,]+"));
    static const QRegularExpression repeated(QStringLiteral("_+"));
    QString name = periodLabel.trimmed();
    name.replace(unsafe, QStringLiteral("_"));
    // Needed for labels that already hold underscores: "a_ /b" becomes "a__b" in the step above
    // and "a_b" here. It also leaves at most one underscore at each end, which is why removing a
    // single character below is enough.
    name.replace(repeated, QStringLiteral("_"));
    if (name.startsWith(QLatin1Char('_'))) name.remove(0, 1);
    if (name.endsWith(QLatin1Char('_'))) name.chop(1);
    return name.isEmpty() ? prefix : prefix + QLatin1Char('_') + name;
}

pdf::BlockPtr sectionTitle(const QString& text) {
    return pdf::column({pdf::space(4), pdf::text(text, sectionStyle()), pdf::space(6)});
}

pdf::BlockPtr pagedTable(const QStringList& headers, const std::vector<QStringList>& rows) {
    if (rows.empty()) return pdf::text(QStringLiteral("—"), pdf::TextStyle{}.withSize(10).withColor(kDashGrey));
    pdf::TableStyle style;
    style.header = pdf::TextStyle{}.withBold().withSize(8);
    style.cell = pdf::TextStyle{}.withSize(8);
    style.padding = 3;
    style.gridWidth = 0;
    style.repeatHeader = true;
    // One identical left-aligned column per heading; the number of columns follows the headings,
    // not the rows.
    std::vector<pdf::TableColumn> columns(size_t(headers.size()), pdf::TableColumn{1, pdf::Align::Left});
    return pdf::table(columns, headers, rows, style);
}

QString formatStockDate(const std::optional<QDateTime>& date) {
    if (!date) return QString();
    const QDateTime d = *date;
    // Each arg call fills the lowest marker left, so the calls must stay in day, month, year,
    // hour, minute order. The padding turns 5 into "05".
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(d.date().day(), 2, 10, QLatin1Char('0'))
        .arg(d.date().month(), 2, 10, QLatin1Char('0'))
        .arg(d.date().year())
        .arg(d.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(d.time().minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace RapportVente
