#pragma once

#include "real_estate_fixture.h"

#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_recu_options.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "sale/sale_write.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Records what a payment asks of the view that called it; shows no sheet.
class ImmoRecordingRecu : public ImmobilierRecuOptions {
public:
    bool shown = true;
    int sheets = 0;
    QStringList errors;
    bool stillShown() const override { return shown; }
    void closeWait() override {}
    void showError(const QString& title, const QString& message) override { errors << title + ": " + message; }
    QCoro::Task<void> showOptions(Boutique, ContratLocation, qint64, QString, TransactionImmobiliere, std::optional<Commande>) override {
        ++sheets;
        co_return;
    }
};

// The real-estate world of the payment form and the period picker: the sale writer, and leases
// and their transactions stored as the services write them.
class ImmoPaiementFixture : public RealEstateFixture {
protected:
    ImmoPaiementFixture() { world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0))); }

    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

    ImmoSources src() {
        ImmoSources s = sources();
        s.saleWrite = writer;
        return s;
    }

    // A monthly lease of Villa Sow to Awa Bah from 1 January 2025 for 12 months: rent 100,000,
    // charges 10,000, no deposit unless given.
    ContratLocation lease(const QString& id, const QString& ref, qint64 caution = 0) {
        ContratLocation c;
        c.id = id;
        c.reference = ref;
        c.dateDebut = day(2025, 1, 1);
        c.dateFin = day(2026, 1, 1);
        c.duree = 12;
        c.periodicitePaiementMois = 1;
        c.loyerMensuel = 100000;
        c.chargesMensuelles = 10000;
        c.caution = caution;
        c.boutique = shop().toJson();
        c.bien = docdb::Map{{"id", "P-" + id}, {"nom", "Villa Sow"}};
        c.locataire = docdb::Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}};
        c.dateCreation = day(2025, 1, 1);
        return c;
    }
    void store(const ContratLocation& c) { set("contrats_location/" + c.id, c.toJson()); }

    // A transaction of the lease as the schedule writes it.
    void storeTx(const QString& id, const ContratLocation& c, const QString& type, const QString& statut, qint64 numero, qint64 montant,
                 const QDateTime& prevue) {
        namespace K = TransactionImmobiliereKeys;
        docdb::Map contrat = c.toJson();
        contrat.insert(K::id, c.id);
        docdb::Map map{{K::contrat, contrat},
                       {K::bien, c.bien},
                       {K::locataire, c.locataire},
                       {K::type, type},
                       {K::montant, montant},
                       {K::datePrevue, prevue},
                       {K::statut, statut},
                       {K::boutique, shop().toEmbeddedJson()},
                       {K::dateCreation, prevue},
                       {K::numeroEcheance, numero},
                       {K::reference, "TRX2025" + id}};
        if (type == QStringLiteral("Loyer")) {
            map.insert(K::periodiciteMois, 1);
            map.insert(K::periodeDebut, prevue);
            map.insert(K::periodeFin, prevue.addMonths(1).addDays(-1));
        }
        set(K::collection + "/" + id, map);
    }
    // Periods 1 to 12 of the monthly lease paid.
    void payAll(const ContratLocation& c) {
        for (int n = 1; n <= 12; ++n) storeTx(QStringLiteral("%1-p%2").arg(c.id).arg(n), c, "Loyer", "Payé", n, 110000, day(2025, n, 1));
    }
    // The transactions stored for the lease.
    std::vector<docdb::Map> transactionsOf(const QString& contratId) {
        std::vector<docdb::Map> out;
        const docdb::QuerySnapshot snap = await(world.db().collection(TransactionImmobiliereKeys::collection).get());
        for (const docdb::DocumentSnapshot& d : snap.docs())
            if (d.data().value("contrat").toMap().value("id").toString() == contratId) out.push_back(d.data());
        return out;
    }

    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
};
