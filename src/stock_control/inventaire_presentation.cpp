/*
 * Turns a stored count into display texts and works out the gap between the stock before and the
 * stock counted. ecart() handles one line, ecartTotal() sums the lines, and the formatters write
 * the sign themselves in front of an absolute amount. The functions keep no state and give a
 * missing shop, user, note or currency a fallback text.
 */
#include "stock_control/inventaire_presentation.h"

#include "foundation/count_text.h"
#include "foundation/app_translations.h"
#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "ledger/stock_write.h"
#include "session/boutique_keys.h"
#include "session/utilisateur_keys.h"
#include "stock/inventaire_keys.h"

#include <cstdlib>

namespace {
// Blank is judged on the trimmed text, but a text that has content is returned with its spaces.
QString inventaireCell(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("—") : s; }
}  // namespace

namespace InventairePresentation {

QString date(const Inventaire& i) { return Dates::dateFormat(i.date.toString(Qt::ISODate)); }
QString boutique(const Inventaire& i) { return records::textForm(i.boutique.value(BoutiqueKeys::nom)).value_or(QString()); }
QString utilisateur(const Inventaire& i) { return records::textForm(i.utilisateur.value(UtilisateurKeys::nom)).value_or(QString()); }
QString note(const Inventaire& i) { return i.note && !i.note->trimmed().isEmpty() ? *i.note : QString(); }

QString articles(const Inventaire& i) {
    // The larger figure wins because a large count may hold only its first lines: 1200 recorded
    // with 500 held gives 1200, while 0 recorded with 12 held gives 12.
    return CountText::tr(QStringLiteral("inventory_articles"), std::max<qint64>(i.nombreLignes, qint64(i.lignes.size())));
}

QStringList cardLines(const Inventaire& i) {
    const auto label = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)) + QStringLiteral(": "); };
    return {label("date") + date(i), label("shop") + boutique(i), label("user") + utilisateur(i)};
}

QStringList tableCells(const Inventaire& i) {
    const QString n = note(i);
    // simplified() folds line breaks into spaces to keep the table row on one line; detailNote()
    // leaves them in.
    return {inventaireCell(date(i)), inventaireCell(boutique(i)), inventaireCell(utilisateur(i)),
            n.isEmpty() ? AppTranslations::tr(QStringLiteral("no_note")) : n.simplified(), articles(i)};
}

QString detailNote(const Inventaire& i) {
    const QString n = note(i);
    return n.isEmpty() ? AppTranslations::tr(QStringLiteral("no_note")) : AppTranslations::tr(QStringLiteral("note")) + QStringLiteral(": ") + n;
}

// Counted minus previous, valued at the purchase price in the product embedded in the line: 10
// before, 7 counted and a price of 500 give -3 and -1500.
Ecart ecart(const docdb::Map& ligne) {
    Ecart e;
    e.quantite = StockWrite::parseQty(ligne.value(InventaireKeys::nouveauStock)) - StockWrite::parseQty(ligne.value(InventaireKeys::ancienStock));
    const docdb::Value produit = ligne.value(InventaireKeys::produit);
    // A negative price counts as 0, so the value never has the opposite sign to the quantity.
    // Without a product the quantity gap remains and its value is 0.
    const qint64 cout = produit.isMap() ? std::max<qint64>(0, StockWrite::parseQty(produit.toMap().value(ProduitKeys::prixAchat))) : 0;
    e.valeur = e.quantite * cout;
    return e;
}

// Gaps are added with their signs, so +5 and -3 make +2. Only the lines held in the count are
// summed.
Ecart ecartTotal(const Inventaire& i) {
    Ecart total;
    for (const docdb::Value& v : i.lignes) {
        if (!v.isMap()) continue;
        const Ecart e = ecart(v.toMap());
        total.quantite += e.quantite;
        total.valeur += e.valeur;
    }
    return total;
}

QString devise(const Inventaire& i) {
    const QString d = records::textForm(i.boutique.value(BoutiqueKeys::devise)).value_or(QString()).trimmed();
    return d.isEmpty() ? Money::defaultCurrency : d;
}

namespace {
// Uses the true minus sign U+2212 rather than a hyphen; zero has no sign.
QString signOf(qint64 n) { return n < 0 ? QStringLiteral("\u2212") : n > 0 ? QStringLiteral("+") : QString(); }
}  // namespace

// The absolute value keeps QString::number from adding its own hyphen after the sign: -3 gives one
// minus, not two.
QString ecartQuantite(const Ecart& e) { return signOf(e.quantite) + QString::number(std::llabs(e.quantite)); }

QString ecartValeur(const Ecart& e, const QString& code) {
    return signOf(e.valeur) + Money::moneyFormat(docdb::Value(std::llabs(e.valeur)), code);
}

QString ecartLine(const QString& label, const Ecart& e, const QString& code) {
    QString out = label + QStringLiteral(": ") + ecartQuantite(e);
    // The value is left out at zero, which also happens with a non-zero quantity when the purchase
    // price is 0 or the values cancel out.
    if (e.valeur != 0) out += QStringLiteral(" (") + ecartValeur(e, code) + QLatin1Char(')');
    return out;
}

}  // namespace InventairePresentation
