#pragma once

#include "clock/clock.h"
#include "docdb/value.h"
#include "orders/commande.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

// Orders as the checkout stores them, small enough to read in a test.
namespace invoice_fixture {
using docdb::Array;
using docdb::Map;
using docdb::Value;

inline Map shopCopy(const QString& devise = QStringLiteral("GNF"), double tva = 0.18) {
    return {{"id", "b1"},
            {"nom", "Boutique Kaloum"},
            {"adresse", "Avenue de la République, Conakry"},
            {"telephone", "+224 620 00 00 01"},
            {"email", "kaloum@example.test"},
            {"entreprise", Map{{"id", "e1"}, {"nom", "Kaloum SARL"}}},
            {"devise", devise},
            {"tva", tva},
            {"titre_gerant", "Le Gérant"},
            {"pied_facture", "Merci de votre confiance."}};
}

inline Map line(const QString& nom, qint64 quantite, qint64 prix, Map extra = {}) {
    Map produit{{"id", nom.toLower()}, {"nom", nom}, {"prix_vente", prix}};
    for (const auto& [k, v] : extra) produit.insert(k, v);
    return {{"quantite", quantite}, {"produit", produit}};
}

inline Map payment(qint64 montant, const QString& methode = QStringLiteral("Espèces"), Map extra = {}) {
    Map p{{"id", "p" + QString::number(montant)}, {"date_paiement", QDateTime(QDate(2026, 3, 5), QTime(14, 30))},
          {"montant", montant}, {"methode", methode}};
    for (const auto& [k, v] : extra) p.insert(k, v);
    return p;
}

// One line of 10 000 by default, fully paid.
inline Map order(Map extra = {}) {
    Map m{{"numero_commande", "CMD-0012"},
          {"date_commande", QDateTime(QDate(2026, 3, 5), QTime(10, 15))},
          {"lignes", Array{line("Riz parfumé 25 kg", 2, 5000)}},
          {"boutique", shopCopy()},
          {"montant_total", 10000},
          {"montant_payer", 10000},
          {"credit", 0},
          {"reduction", 0},
          {"montant_tva", 0},
          {"paiements", Array{payment(10000)}},
          {"client", Map{{"id", "k1"}, {"nom", "Mariama Camara"}, {"telephone", "+224 621 11 22 33"}, {"adresse", "Dixinn"}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// A page's totals block read back and added up again from its first total: a discount row takes off
// and the VAT row adds to the running figure, and every total under them and the net must equal it.
struct ReaddedTotals {
    QStringList labels;  // top to bottom, "TVA" for the rate row
    QStringList faults;  // the rows whose figure is not what the rows above come to
    qint64 net = -1;
    qint64 ttc = -1;
};
inline ReaddedTotals readdTotals(const QString& text) {
    static const QRegularExpression row(QStringLiteral(
        "(TOTAL BRUT|TOTAL HT|TVA \\([^)]*\\)|TOTAL TTC|REMISE|NET HT|NET À PAYER) (-?[0-9][0-9 ,]*) (FG|€)"));
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    ReaddedTotals out;
    std::optional<qint64> running;
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString label = m.captured(1).startsWith(QStringLiteral("TVA")) ? QStringLiteral("TVA") : m.captured(1);
        const qint64 value = QString(m.captured(2)).remove(notDigit).toLongLong();
        out.labels << label;
        if (label == QStringLiteral("NET À PAYER")) out.net = value;
        if (label == QStringLiteral("TOTAL TTC")) out.ttc = value;
        if (!running) running = value;
        else if (label == QStringLiteral("REMISE")) *running -= value;
        else if (label == QStringLiteral("TVA")) *running += value;
        else if (value != *running)
            out.faults << QStringLiteral("%1 %2, the rows above come to %3").arg(label).arg(value).arg(*running);
    }
    return out;
}

// Dates an order read without its date.
inline const platform::FakeClock kClock;
inline Commande commande(Map extra = {}) { return Commande::fromJson(QStringLiteral("c12"), order(std::move(extra)), kClock); }
}  // namespace invoice_fixture
