#pragma once

#include "docdb/value.h"
#include "orders/commande.h"

#include <QDateTime>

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

inline Commande commande(Map extra = {}) { return Commande::fromJson(QStringLiteral("c12"), order(std::move(extra))); }
}  // namespace invoice_fixture
