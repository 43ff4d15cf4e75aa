/*
 * One function decides what a merge changes, and both the preview and the write start from its
 * patch, so the user is shown figures computed by the same rules. In that patch the stock is an
 * amount to add: the preview sums it with the current stock, and the write takes it out and sends
 * it as a movement. The write goes from record fields to stock to picture. A refused stock or a
 * failed picture comes back in the outcome, while a failed record update leaves as an exception.
 */
#include "catalogue/editor/produit_merge.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/wholesale_prices.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "foundation/app_translations.h"
#include "ledger/stock_write.h"
#include "stock/mouvement.h"
#include "stock/mouvement_write.h"

#include <QLoggingCategory>

namespace K = ProduitKeys;

namespace {
Q_LOGGING_CATEGORY(lcMerge, "dorvik.catalogue.merge")

void logPictureFailure(const std::exception& e) { qCWarning(lcMerge) << "merged product's picture not stored:" << e.what(); }

const QString kDash = QStringLiteral("—");

bool mergeIsTrue(const docdb::Value& v) { return v.isBool() && v.toBool(); }
// Not the opposite of mergeIsTrue(): an absent or non-boolean value is neither true nor false, so
// a missing switch does not count as switched off.
bool isFalse(const docdb::Value& v) { return v.isBool() && !v.toBool(); }
// Absent, unreadable and negative values all become 0, which the patch reads as nothing to add.
qint64 positive(const docdb::Value& v) { return std::max<qint64>(0, ProduitMerge::mergeIntField(v).value_or(0)); }

// Stored codes come first, then the incoming ones, then the extra ones. The incoming field may be
// a list or a single text.
QStringList mergedBarcodes(const Produit& existing, const QStringList& extra, const docdb::Map& incoming) {
    QStringList all;
    for (const docdb::Value& v : existing.codeBarres)
        if (const auto t = records::textForm(v)) all.append(*t);
    const docdb::Value in = incoming.value(K::codeBarres);
    if (in.isArray()) {
        for (const docdb::Value& v : in.toArray())
            if (const auto t = records::textForm(v)) all.append(*t);
    } else if (in.isString() && !in.toString().trimmed().isEmpty()) {
        all.append(in.toString());
    }
    all.append(extra);
    return SearchTerms::dedupeBarcodes(all);
}
}  // namespace

namespace ProduitMerge {

// Null becomes an empty text, which fails to parse like any other non-number. The text " 12 "
// gives 12, and "12.5" gives none.
std::optional<qint64> mergeIntField(const docdb::Value& value) {
    const QString text = value.isNull() ? QString() : records::textForm(value).value_or(QString());
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

docdb::Map buildMergePatch(const Produit& existing, const QStringList& extraBarcodes, const docdb::Map& incoming) {
    docdb::Map patch;
    const qint64 stock = incoming.contains(K::stock) ? positive(incoming.value(K::stock)) : 0;
    // Three conditions hold together: the existing product tracks its stock, the entry does not
    // explicitly switch tracking off, and there is at least one unit to add.
    if (existing.suivreStock && !isFalse(incoming.value(K::suivreStock)) && stock > 0) patch.insert(K::stock, stock);

    const QStringList merged = mergedBarcodes(existing, extraBarcodes, incoming);
    // The full list is written, and only when it grew. Stored A, B with incoming B, C gives A, B,
    // C, so 3 > 2 and the patch takes all three; incoming B alone leaves 2 and no patch.
    if (merged.size() > qsizetype(existing.codeBarres.size())) {
        docdb::Array codes;
        for (const QString& c : merged) codes.push_back(docdb::Value(c));
        patch.insert(K::codeBarres, codes);
    }

    // Fills an empty description, or appends below the stored one. "Red" merged with "Cotton"
    // becomes two lines; merging "Cotton" again changes nothing, because the stored text already
    // contains it.
    const QString inDesc = records::textForm(incoming.value(K::description)).value_or(QString()).trimmed();
    const QString exDesc = existing.description.value_or(QString()).trimmed();
    if (!inDesc.isEmpty() && exDesc.isEmpty())
        patch.insert(K::description, inDesc);
    else if (!inDesc.isEmpty() && inDesc != exDesc && !exDesc.contains(inDesc))
        patch.insert(K::description, exDesc + QLatin1Char('\n') + inDesc);

    // A price of 0 counts as not set. A stored 500 stays when the entry says 700; a stored 0
    // becomes 700.
    if (existing.prixVente == 0 && positive(incoming.value(K::prixVente)) > 0)
        patch.insert(K::prixVente, positive(incoming.value(K::prixVente)));
    if (existing.prixAchat == 0 && positive(incoming.value(K::prixAchat)) > 0)
        patch.insert(K::prixAchat, positive(incoming.value(K::prixAchat)));
    // Same rule for the optional fields, where a missing value and 0 both count as empty.
    const auto fillEmpty = [&](const QString& key, const std::optional<qint64>& current) {
        if (current.value_or(0) == 0 && positive(incoming.value(key)) > 0) patch.insert(key, positive(incoming.value(key)));
    };
    fillEmpty(K::prixGros, existing.prixGros);
    fillEmpty(K::seuilGros, existing.seuilGros);
    fillEmpty(K::seuilCritique, existing.seuilCritique);
    // The switches can only be turned on by a merge: an entry with the switch off leaves a stored
    // true alone.
    if (mergeIsTrue(incoming.value(K::publieEnLigne)) && !existing.publieEnLigne) patch.insert(K::publieEnLigne, true);
    if (mergeIsTrue(incoming.value(K::tarifAuPoids)) && !existing.tarifAuPoids) patch.insert(K::tarifAuPoids, true);
    return patch;
}

std::vector<ProduitMergePreviewLine> buildMergePreviewLines(const QString& devise, const Produit& existing,
                                                            const QStringList& extraBarcodes,
                                                            const docdb::Map& incoming) {
    // With 5 in stock and 3 to add, the stock line reads "5" and "8". The labels are translation
    // keys, left for the display to translate.
    const docdb::Map patch = buildMergePatch(existing, extraBarcodes, incoming);
    std::vector<ProduitMergePreviewLine> lines;
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), devise); };
    if (patch.contains(K::stock))
        lines.push_back({QStringLiteral("stock_label"), QString::number(existing.stock),
                         QString::number(existing.stock + patch.value(K::stock).toInt())});
    if (patch.contains(K::codeBarres))
        lines.push_back({QStringLiteral("product_merge_field_barcodes"), QString::number(existing.codeBarres.size()),
                         QString::number(patch.value(K::codeBarres).toArray().size())});
    if (patch.contains(K::description)) {
        const QString before = existing.description.value_or(QString()).trimmed();
        lines.push_back({QStringLiteral("product_description"), before.isEmpty() ? kDash : before,
                         patch.value(K::description).toString()});
    }
    if (patch.contains(K::prixVente))
        lines.push_back({QStringLiteral("price"), money(existing.prixVente), money(patch.value(K::prixVente).toInt())});
    if (patch.contains(K::prixAchat))
        lines.push_back({QStringLiteral("purchase_price_label"), money(existing.prixAchat),
                         money(patch.value(K::prixAchat).toInt())});
    return lines;
}

QCoro::Task<MergeOutcome> mergeFromIncoming(CatalogueSources sources, Produit existing, QStringList extraBarcodes, docdb::Map incoming,
                                            std::optional<QString> pickedImage) {
    // Stands before the first write, so a refusal leaves the product untouched.
    CatalogueRights::require(sources.session, UserAction::ajouterModifierDesProduits);
    MergeOutcome outcome;
    docdb::Map patch = WholesalePrices::applyProductPricesToSingleConditionnement(
        existing.conditionnements, buildMergePatch(existing, extraBarcodes, incoming));
    std::optional<qint64> added;
    // The amount must leave the patch before the update: with 5 in stock and 3 to add, writing the
    // patch as it is would set the stock to 3.
    if (patch.contains(K::stock)) added = patch.value(K::stock).toInt();
    patch.remove(K::stock);
    if (!patch.isEmpty()) existing.update(sources.session, sources.guard, sources.db, patch);
    if (added) {
        // The units come in as the stock entry they are, so the shared server and the journal
        // see what raised the stock.
        docdb::Map shop = existing.categorie.value(QStringLiteral("boutique")).toMap();
        shop.remove(QStringLiteral("logo"));
        MouvementDraft entry{shop, Mouvement::entree, tr(QStringLiteral("product_merge_stock_note")), {{existing, *added, std::nullopt}}};
        auto written = MouvementWrite::write(std::move(entry), sources.db, sources.guard, sources.clock, LedgerCommitter(sources.guard));
        // A false answer is recorded and the picture is still tried. An exception from the write
        // passes to the caller and skips the picture.
        outcome.stockRefused = !co_await written;
    }
    // Comes last and its failure is caught, since the fields are already written and a missing
    // picture must not make the whole merge look failed.
    if (pickedImage) {
        try {
            auto upload = Produit::updateImage(sources.session, sources.guard, sources.db, sources.files, existing.id, pickedImage);
            co_await upload;
        } catch (const std::exception& e) {
            logPictureFailure(e);
            outcome.pictureFailed = true;
        }
    }
    co_return outcome;
}

}  // namespace ProduitMerge
