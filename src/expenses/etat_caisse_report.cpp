/*
 * Builds the cash report as a PDF from a list of expense entries. build takes them from the given
 * archive or, without one, from the offline-safe query, and both paths drop cancelled entries
 * before document lays out the blocks. document calls figures once, and the cash state, the
 * summaries and the closing total print from that one result. Names may be missing from an entry's
 * items, so the lookup helpers answer an empty string and the next source is tried.
 */
#include "expenses/etat_caisse_report.h"

#include "expenses/depense_keys.h"
#include "expenses/depense_report_blocks.h"
#include "foundation/dates.h"
#include "expenses/depense_rows.h"
#include "foundation/offline_safe.h"
#include "pdf/pdf_image_bytes.h"

namespace EtatCaisseReport {
namespace {
using namespace pdf;
using namespace DepenseReportBlocks;
namespace DK = DepenseKeys;

const QColor kTotalFill(0xFF, 0xEB, 0xEE);
const QColor kTotalBorder(0xEF, 0x9A, 0x9A);
const QColor kTotalText(0xD3, 0x2F, 0x2F);

QString nomOf(const docdb::Value& item) {
    if (!item.isMap()) return {};
    const docdb::Value nom = item.toMap().value(DepenseKeys::nom);
    return nom.isString() ? nom.toString() : QString();
}

QString idOf(const docdb::Value& item) {
    if (!item.isMap()) return {};
    const docdb::Value id = item.toMap().value(DK::id);
    return id.isString() ? id.toString() : QString();
}

template <typename Record>
QString loadedName(const std::vector<Record>& records, const QString& id) {
    // Without this, an item lacking an id would take the name of a loaded record whose id is
    // empty.
    if (id.isEmpty()) return {};
    for (const Record& r : records)
        if (r.id == id) return r.nom;
    return {};
}

// The stored items carry only an id: the name comes from the display copies or the loaded lists.
template <typename Record>
QString nameOfItem(const docdb::Value& item, const std::optional<docdb::Array>& display, const std::vector<Record>& loaded) {
    // Each later source is tried only while the name is still empty. An item {id: a} with display
    // copies {id: a} and {id: a, nom: Riz} gives Riz: a nameless copy is passed over and the
    // search goes on.
    QString name = nomOf(item);
    const QString id = idOf(item);
    if (name.isEmpty() && display && !id.isEmpty())
        for (const docdb::Value& d : *display)
            if (idOf(d) == id && !nomOf(d).isEmpty()) {
                name = nomOf(d);
                break;
            }
    if (name.isEmpty()) name = loadedName(loaded, id);
    return name;
}

// The till balance is the context's own value, while the figures below it are summed from the
// entries, so the net need not match the balance. Money in of 500 and expenses of 800 give -300 in
// red; a net of zero is green.
BlockPtr cashState(const DepenseReportContext& c, const Figures& f) {
    const qint64 net = f.soldeNet();
    return borderedBox(column({text(QStringLiteral("État de la caisse"), TextStyle{}.withSize(14).withBold()), space(10),
                               labelValue(QStringLiteral("Solde de la caisse:"), money(c, c.totalCaisse), 12, kBlue),
                               space(5),
                               labelValue(QStringLiteral("Total des entrées:"), money(c, f.entrees), 12, kGreen),
                               space(5),
                               labelValue(QStringLiteral("Total des sorties:"), money(c, f.sorties), 12, kRed),
                               space(8), rule(0.5, QColor(0xE0, 0xE0, 0xE0)), space(8),
                               labelValue(QStringLiteral("SOLDE NET:"), money(c, net), 14, net < 0 ? kRed : kGreen, true)}));
}

// The total is for a grouping whose lines add up to one figure. byType does, since figures adds
// each expense to it once along with sorties; category and product sums may count one entry
// several times, and source sums mix money in with expenses.
BlockPtr summary(const DepenseReportContext& c, const OrderedTotals& totals, const QString& title,
                 std::optional<qint64> total) {
    std::vector<BlockPtr> items{text(title, TextStyle{}.withSize(14).withBold()), space(10)};
    for (const auto& [name, amount] : totals.entries()) {
        items.push_back(labelValue(name, money(c, amount), 12));
        items.push_back(space(4));
    }
    if (total) {
        items.push_back(space(4));
        items.push_back(rule(0.5, QColor(0x9E, 0x9E, 0x9E)));
        items.push_back(space(8));
        items.push_back(labelValue(QStringLiteral("TOTAL GÉNÉRAL:"), money(c, *total), 14, Qt::black, true, 12));
    }
    return greyBox(column(std::move(items)));
}

BlockPtr entriesTable(const DepenseReportContext& c, const std::vector<Depense>& entries) {
    std::vector<QStringList> rows;
    for (const Depense& d : entries) {
        const docdb::Value nom = d.caissier.value(DepenseKeys::nom);
        // Cells follow the order of the headers below: a column added or moved must change here,
        // in the widths and in the headers together.
        rows.push_back({d.dateDepense.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), d.numeroDepense,
                        money(c, d.montant), d.typeMouvementCash ? d.typeMouvementCash->nom : QStringLiteral("Entrée d'argent"),
                        d.description.isEmpty() ? QStringLiteral("Aucune description") : d.description,
                        nom.isString() ? nom.toString() : QString()});
    }
    return table(columns({2, 2, 2, 2, 1.5, 2}),
                 {QStringLiteral("Date"), QStringLiteral("Référence"), QStringLiteral("Montant"), QStringLiteral("Type"),
                  QStringLiteral("Description"), QStringLiteral("Utilisateur")},
                 std::move(rows), tableStyle());
}

BlockPtr totalBox(const DepenseReportContext& c, qint64 sorties) {
    return box(row({{text(QStringLiteral("TOTAL DES DÉPENSES:"), TextStyle{}.withSize(16).withBold()), 1},
                    {text(money(c, sorties), TextStyle{}.withSize(18).withBold().withColor(kTotalText), Align::Right)}},
                   VAlign::Center, 8),
               BoxStyle{kTotalBorder, 1, kTotalFill, 8, 15});
}
}  // namespace

Figures figures(const std::vector<Depense>& entries, const DepenseReportContext& context) {
    Figures f;
    for (const Depense& d : entries) {
        if (d.annulee) continue;
        if (d.isEntree()) {
            f.entrees += d.montant;
        } else {
            f.sorties += d.montant;
            f.byType.add(d.typeMouvementCash->nom, d.montant);
        }
        // Money in lands here as well as expenses: an entry of 500 and an expense of 200 from the
        // same source show 700, not a net of 300.
        f.bySource.add(d.source.isEmpty() ? DK::Sources::caisse : d.source, d.montant);
        // An entry's whole amount goes to each of its items, not a share: 1000 tagged with two
        // named categories adds 1000 to both, so these sums can exceed the total of the entries.
        if (d.categories)
            for (const docdb::Value& item : *d.categories) {
                const QString name = nameOfItem(item, d.categoriesDisplay, context.categories);
                f.byCategory.add(name.isEmpty() ? kSansNom : name, d.montant);
            }
        if (d.produits)
            for (const docdb::Value& item : *d.produits) {
                const QString name = nameOfItem(item, d.produitsDisplay, context.produits);
                if (!name.isEmpty()) f.byProduct.add(name, d.montant);
            }
    }
    return f;
}

std::vector<Depense> kept(const std::vector<Depense>& delivered, const DepenseFilters& filters) {
    std::vector<Depense> out;
    for (const Depense& d : delivered)
        if (!d.annulee && DepenseRows::holdsCategoryAndProduct(d, filters)) out.push_back(d);
    return out;
}

std::vector<Depense> archivedOfPeriod(const std::vector<Depense>& archived, const DepenseReportContext& context) {
    const auto [first, last] = context.days();
    std::vector<Depense> out;
    for (const Depense& d : archived) {
        // The day is taken in local time, as the table prints it; near midnight the UTC day could
        // put an entry in the neighbouring period. Both bounds are included, and the context's
        // filters play no part here.
        const QDate day = d.dateDepense.toLocalTime().date();
        if (!d.annulee && day >= first && day <= last) out.push_back(d);
    }
    return out;
}

Document document(const std::vector<Depense>& entries, const DepenseReportContext& c, const QByteArray& icon) {
    const Figures f = figures(entries, c);
    std::vector<Depense> shown;
    // figures skips cancelled entries by itself but entriesTable does not, so they are dropped
    // here to keep its rows in step with the sums.
    for (const Depense& d : entries)
        if (!d.annulee) shown.push_back(d);
    Document doc(PageFormat::a4(40), 1000);
    doc.setTitle(QStringLiteral("État caisse ") + Dates::formatDateRange(c.dateRange.first, c.dateRange.second));
    doc.add(header(c, icon, {QStringLiteral("ÉTAT CAISSE")}));
    doc.add(space(30));
    // The elements of a braced list are const, so each pointer is copied into block before it is
    // moved into the document; BlockPtr has to stay copyable.
    for (BlockPtr block : {filtersBox(c), cashState(c, f), summary(c, f.byType, QStringLiteral("Résumé par type de dépense:"), f.sorties),
                           summary(c, f.bySource, QStringLiteral("Résumé par source de provenance:"), std::nullopt)}) {
        doc.add(std::move(block));
        doc.add(space(20));
    }
    if (!f.byCategory.empty()) {
        doc.add(summary(c, f.byCategory, QStringLiteral("Résumé par catégorie:"), std::nullopt));
        doc.add(space(20));
    }
    if (!f.byProduct.empty()) {
        doc.add(summary(c, f.byProduct, QStringLiteral("Résumé par produit:"), std::nullopt));
        doc.add(space(20));
    }
    doc.add(entriesTable(c, shown));
    doc.add(space(20));
    doc.add(totalBox(c, f.sorties));
    return doc;
}

// guard is held by reference across the wait, so the caller keeps it alive until the task ends;
// context is the task's own copy.
QCoro::Task<std::vector<Depense>> readEntries(docdb::Database db, WriteGuardService& guard, DepenseReportContext context) {
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, Depense::get(db, context.shop.id, context.days(), context.filters));
    // Beside a search the query asks neither the category nor the product: the device does.
    const auto test = Depense::localTest(context.filters);
    std::vector<docdb::DocumentSnapshot> docs;
    for (const docdb::DocumentSnapshot& doc : snap.docs())
        if (test(doc)) docs.push_back(doc);
    co_return kept(Depense::readable(docs), context.filters);
}

QCoro::Task<Built> build(docdb::Database db, WriteGuardService& guard, DepenseReportContext context,
                         std::optional<std::vector<Depense>> archived) {
    std::vector<Depense> entries;
    // An archive that is given but empty still counts as given: the report is built without
    // entries and no query runs.
    if (archived) entries = archivedOfPeriod(*archived, context);
    else entries = co_await readEntries(db, guard, context);
    co_return Built{fileName(filePrefix, context.dateRange), document(entries, context, PdfImageBytes::fallbackLogo())};
}

}  // namespace EtatCaisseReport
