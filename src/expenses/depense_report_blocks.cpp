/*
 * Builds the blocks the expense reports are put together from: heading, filter box, framed and
 * filled boxes, label and value rows, and the look of the tables. The functions keep no state;
 * what varies comes from the report context, a snapshot whose lists turn filter ids into names.
 * filterLines decides which filters are told and filtersBox only lays them out, so a new filter is
 * added in filterLines.
 */
#include "expenses/depense_report_blocks.h"

#include "expenses/depense_keys.h"
#include "foundation/dates.h"
#include "foundation/money.h"

namespace DepenseReportBlocks {
namespace {
using namespace pdf;

// Shared by the frame of borderedBox and the grid of the tables, so a change here shows in both.
const QColor kLightGrey(0xE0, 0xE0, 0xE0);
const QColor kFill(0xF5, 0xF5, 0xF5);
const QColor kHeadingFill(0xEE, 0xEE, 0xEE);

// The record's name when one of the loaded records has the id, else the id itself: naming
// another record would put a stranger in the report.
template <typename Record>
QString nameOf(const std::vector<Record>& records, const QString& id) {
    for (const Record& r : records)
        if (r.id == id) return r.nom;
    return id;
}
}  // namespace

QString fileName(const QString& prefix, const std::pair<QDateTime, QDateTime>& range) {
    QString period = Dates::formatDateRange(range.first, range.second);
    // A period text "a - b" with the prefix "x_" gives "x_a_-_b".
    period.replace(QLatin1Char(' '), QLatin1Char('_'));
    return prefix + period;
}

QStringList filterLines(const DepenseReportContext& c) {
    QStringList lines{QStringLiteral("Période: ") + Dates::formatDateRange(c.dateRange.first, c.dateRange.second)};
    if (c.archive) return lines;
    const DepenseFilters& f = c.filters;
    if (!f.caissier.isEmpty()) lines << QStringLiteral("Utilisateur: ") + nameOf(c.utilisateurs, f.caissier);
    if (!f.type.isEmpty()) lines << QStringLiteral("Type: ") + nameOf(c.types, f.type);
    if (!f.categorie.isEmpty()) lines << QStringLiteral("Catégorie: ") + nameOf(c.categories, f.categorie);
    if (!f.produit.isEmpty()) lines << QStringLiteral("Produit: ") + nameOf(c.produits, f.produit);
    // Only the value for money in is compared; another non-empty value is printed as money out.
    if (!f.transactionType.isEmpty())
        lines << QStringLiteral("Type de transaction: ") +
                     (f.transactionType == DepenseKeys::TransactionTypes::entree ? QStringLiteral("Entrées d'argent")
                                                                                 : QStringLiteral("Sorties (Dépenses)"));
    if (!f.search.isEmpty()) lines << QStringLiteral("Recherche: ") + f.search;
    return lines;
}

BlockPtr filtersBox(const DepenseReportContext& context) {
    // The list under the heading is never empty, since filterLines starts with the period even
    // when no filter is set.
    std::vector<BlockPtr> items{text(QStringLiteral("Filtres appliqués:"), TextStyle{}.withSize(12).withBold()), space(5)};
    for (const QString& line : filterLines(context)) items.push_back(text(QStringLiteral("• ") + line, TextStyle{}.withSize(10)));
    return borderedBox(column(std::move(items)));
}

BlockPtr header(const DepenseReportContext& context, const std::optional<QByteArray>& icon, const QStringList& titles) {
    std::vector<BlockPtr> shop{text(context.shop.nom.toUpper(), TextStyle{}.withSize(20).withBold())};
    // A shop without an address and one with an empty address look the same: the line is left out
    // rather than printed blank.
    const QString address = context.shop.adresse.value_or(QString());
    if (!address.isEmpty()) shop.push_back(text(address, TextStyle{}.withSize(11)));
    std::vector<RowItem> left;
    // The icon and the gap after it have no share of the width, only their fixed 80 and 20; the
    // shop's column takes the rest. Without an icon neither is added, so the name starts at the
    // left edge.
    if (icon) left = {{image(*icon, 80, 80), 0, 80}, {space(0), 0, 20}};
    left.push_back({column(std::move(shop)), 1});

    std::vector<BlockPtr> right;
    // The first title is the main one, 18 and bold; those after it are 14 and plain. The
    // generation time follows them even when the list is empty.
    for (int i = 0; i < titles.size(); ++i)
        right.push_back(text(titles[i], TextStyle{}.withSize(i == 0 ? 18 : 14).withBold(i == 0), Align::Right));
    right.push_back(text(QStringLiteral("Généré le ") + context.generatedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                         TextStyle{}.withSize(10), Align::Right));
    return column({row({{row(std::move(left), VAlign::Center), 1}, {column(std::move(right), Align::Right)}}, VAlign::Center),
                   space(20), rule(2)});
}

// Has the same last two measures as greyBox, so bordered and filled boxes match when stacked in a
// report.
BlockPtr borderedBox(BlockPtr child) { return box(std::move(child), BoxStyle{kLightGrey, 1, Qt::transparent, 8, 15}); }

BlockPtr greyBox(BlockPtr child) { return box(std::move(child), BoxStyle{Qt::transparent, 0, kFill, 8, 15}); }

BlockPtr labelValue(const QString& label, const QString& value, double size, const QColor& valueColor, bool boldLabel,
                    double valueSize) {
    // A valueSize of zero or less, such as the default -1, means the label's size: size 12 alone
    // prints both at 12, while size 12 with valueSize 16 enlarges the value only.
    return row({{text(label, TextStyle{}.withSize(size).withBold(boldLabel)), 1},
                {text(value, TextStyle{}.withSize(valueSize > 0 ? valueSize : size).withBold().withColor(valueColor), Align::Right)}},
               VAlign::Center, 8);
}

BlockPtr emptyBox(const QString& message) { return greyBox(text(message, TextStyle{}.withSize(12).withItalic())); }

TableStyle tableStyle() {
    TableStyle style;
    style.header = TextStyle{}.withSize(10).withBold();
    style.cell = TextStyle{}.withSize(9);
    style.headerFill = kHeadingFill;
    style.padding = 8;
    style.gridColor = kLightGrey;
    style.gridWidth = 0.5;
    style.repeatHeader = false;
    return style;
}

// One share per column, in the order of the table's cells.
std::vector<TableColumn> columns(const std::vector<double>& shares) {
    std::vector<TableColumn> out;
    for (double s : shares) out.push_back({s, Align::Left, Align::Center});
    return out;
}

QString money(const DepenseReportContext& context, qint64 amount) {
    // The currency is that of the context's shop, which in archive mode is the old one, so
    // archived amounts aren't printed in today's currency.
    return Money::moneyFormat(docdb::Value(amount), context.shop.devise);
}

}  // namespace DepenseReportBlocks
