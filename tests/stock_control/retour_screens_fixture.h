#pragma once

#include "retour_defectueux_fixture.h"
#include "stock_control/retour_defectueux_sources.h"
#include "support/wait_until.h"

#include <memory>

// The returns' screens over the returns' world: their sources, and stored returns of B1 for the
// page and the report.
class RetourScreensFixture : public RetourFixture {
protected:
    RetourDefectueuxSources screenSources() {
        return RetourDefectueuxSources{controlSources(), std::make_shared<const SaleWrite>(worldSaleWrite(world)), till, world.http()};
    }
    struct Stored {
        QString id;
        QString produit;
        qint64 quantite;
        qint64 montant;
        QString compensation;
        QDateTime date;
        docdb::Map extra = {};
    };
    // A return of B1 and E1 as the service writes it, customer and operator named unless extra
    // says otherwise.
    void storeRapport(const Stored& s) {
        docdb::Map m{{"numero", "RET-1234-" + QString::number(s.quantite) + "-" + s.id.left(4).toUpper()},
                     {"commande_id", "c1"},
                     {"commande_numero", "1234"},
                     {"boutique_id", "B1"},
                     {"entreprise_id", "E1"},
                     {"produit_id", s.produit},
                     {"produit_nom", "Produit " + s.produit},
                     {"quantite", s.quantite},
                     {"montant", s.montant},
                     {"motif", "ecran"},
                     {"compensation", s.compensation},
                     {"statut", "compense"},
                     {"date", docdb::Value(s.date)},
                     {"client_id", "K1"},
                     {"client_nom", "Mamadou Diallo"},
                     {"operateur_id", "u1"},
                     {"operateur_nom", "Awa Camara"},
                     {"suivre_stock", true}};
        for (const auto& [k, v] : s.extra) {
            if (v.isNull()) m.remove(k);
            else m.insert(k, v);
        }
        set("retours_defectueux/" + s.id, m);
    }
};
