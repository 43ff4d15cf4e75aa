/*
 * Turns a transfer record into what a shop reads on its card and detail sheet. Most of it hangs on
 * two facts: whether the status is pending, and whether estSource() finds the shop on the sending
 * side. actions(), titre(), sens() and attente() all take the side from estSource(), so they agree
 * with one another. The functions keep no state and work from the record passed in; unreadable
 * dates and product copies fall back to the stored values instead of throwing.
 */
#include "stock_control/transfert_presentation.h"

#include "foundation/count_text.h"
#include "catalogue/produit.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "ledger/stock_write.h"
#include "session/boutique_keys.h"
#include "stock/transfert_boutique_keys.h"

namespace {
namespace TPK = TransfertBoutiqueKeys;

QString shopName(const docdb::Map& shop) { return shop.value(BoutiqueKeys::nom).toString(); }
}  // namespace

namespace TransfertPresentation {

Statut statut(const QString& status) {
    if (status == TPK::enAttente) return {T("transfer_status_pending"), Famille::orange, QStringLiteral("schedule")};
    if (status == TPK::confirme) return {T("transfer_status_confirmed"), Famille::vert, QStringLiteral("check_circle")};
    if (status == TPK::rejete) return {T("transfer_status_rejected"), Famille::rouge, QStringLiteral("cancel")};
    if (status == TPK::annule) return {T("transfer_status_cancelled"), Famille::gris, QStringLiteral("block")};
    // An unknown status keeps its stored text as the label, so a new value in the data still
    // shows.
    return {status, Famille::bleu, QStringLiteral("help_outline")};
}

// A shop that is neither side counts as the destination in the functions below, so callers must
// pass one of the two. A transfer from a shop to itself reads as sent, and can be cancelled but
// not confirmed.
bool estSource(const TransfertBoutique& t, const QString& boutiqueId) { return t.srcId() == boutiqueId; }

Actions actions(const TransfertBoutique& t, const QString& boutiqueId) {
    if (t.status != TPK::enAttente) return Actions::aucune;
    return estSource(t, boutiqueId) ? Actions::annuler : Actions::rejeterOuConfirmer;
}

QString date(const TransfertBoutique& t) {
    // The stored form has a blank between day and time; the reader wants ISO.
    QString iso = t.date;
    // "2024-03-05 14:30" becomes "2024-03-05T14:30". The length test comes first because position
    // 10 exists only from 11 characters on, so a bare day passes unchanged.
    if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
    try {
        return Dates::formatDateTime(iso);
    } catch (const std::exception&) {
        // The untouched stored text is returned, not the altered iso.
        return t.date;
    }
}

QString produits(const TransfertBoutique& t) {
    const qsizetype n = t.lignes.size();
    return CountText::tr(QStringLiteral("transfer_products_count"), n);
}

QString nombreProduits(const TransfertBoutique& t) {
    return CountText::tr(QStringLiteral("transfer_products_count_detail"), t.lignes.size());
}

QString nomSource(const TransfertBoutique& t) { return shopName(t.boutiqueSrc); }
QString nomDestination(const TransfertBoutique& t) { return shopName(t.boutiqueDest); }

QString titre(const TransfertBoutique& t, const QString& boutiqueId) {
    return estSource(t, boutiqueId) ? trParams(QStringLiteral("transfer_to_shop"), {{QStringLiteral("shop"), nomDestination(t)}})
                                     : trParams(QStringLiteral("transfer_from_shop"), {{QStringLiteral("shop"), nomSource(t)}});
}

QString sens(const TransfertBoutique& t, const QString& boutiqueId) {
    return estSource(t, boutiqueId) ? QStringLiteral("Transfert sortant") : QStringLiteral("Transfert entrant");
}

// An absent note and an empty one are treated alike.
bool aNote(const TransfertBoutique& t) { return t.note && !t.note->isEmpty(); }

std::optional<QString> attente(const TransfertBoutique& t, const QString& boutiqueId) {
    // The destination gets nothing here, since actions() lets it reject or confirm the transfer
    // itself.
    if (t.status != TPK::enAttente || !estSource(t, boutiqueId)) return std::nullopt;
    return AppTranslations::trParams(QStringLiteral("transfer_awaits_shop"), {{QStringLiteral("shop"), nomDestination(t)}});
}

std::vector<Ligne> lignes(const TransfertBoutique& t) {
    std::vector<Ligne> out;
    for (const docdb::Value& v : t.lignes) {
        // An entry that is not a map still yields a line, with an empty id, so there are as many
        // lines as produits() counts.
        const docdb::Map l = v.isMap() ? v.toMap() : docdb::Map();
        const docdb::Map copie = l.value(TPK::ligneProduit).isMap() ? l.value(TPK::ligneProduit).toMap() : docdb::Map();
        Ligne ligne;
        ligne.produitId = l.value(TPK::ligneId).toString();
        ligne.quantite = StockWrite::parseQty(l.value(TPK::ligneQuantite));
        // A product copy that fails to parse must not lose the whole list, so the failure is
        // caught line by line and name and stock are then taken from the raw map.
        try {
            const Produit p = Produit::fromJson(l.value(TPK::ligneId).toString(), copie);
            ligne.nom = p.nom;
            ligne.stock = p.stock;
        } catch (const std::exception&) {
            // A copy the catalogue cannot read still shows what it holds.
            ligne.nom = copie.value(ProduitKeys::nom).toString();
            ligne.stock = StockWrite::parseQty(copie.value(ProduitKeys::stock));
        }
        // Read from the raw copy, outside the try, so the category shows even when the product
        // could not be parsed.
        const docdb::Map cat = copie.value(ProduitKeys::categorie).isMap() ? copie.value(ProduitKeys::categorie).toMap() : docdb::Map();
        ligne.categorie = cat.value(ProduitKeys::nom).toString();
        if (ligne.categorie.isEmpty()) ligne.categorie = QStringLiteral("Sans catégorie");
        out.push_back(ligne);
    }
    return out;
}

}  // namespace TransfertPresentation
