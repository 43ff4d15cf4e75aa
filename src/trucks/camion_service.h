#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_fleet_stats.h"
#include "trucks/camion_operation.h"
#include "trucks/camion_solde.h"
#include "trucks/truck_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The truck ledger of a shop: its trucks, their income and expense operations, the shop's own
// operation categories (one "camion_settings" document per shop) and the balances, summed on
// the device over every matching operation. Every write asks the signed-in user's right first
// (TruckRights) and writes nothing without it; reads ask none. Writes are guarded single writes
// that return at once, on- or offline; read failures go to the caller.
class CamionService {
public:
    explicit CamionService(TruckSources sources);

    // Trucks, with ajouterModifierCamions (create, update) and supprimerCamions (delete).
    QString createCamion(const Boutique& shop, docdb::Map fields) const;
    void updateCamion(const Camion& camion, docdb::Map fields) const;
    void deleteCamion(const Camion& camion) const;
    QCoro::Task<std::optional<Camion>> getCamion(QString id) const;
    // The truck list's query (Camion::queryByBoutique).
    docdb::Query queryCamions(const Boutique& shop, std::optional<CamionStatut> statut, const QString& search) const;
    // The truck of a list's row, never failing.
    Camion readCamion(const docdb::DocumentSnapshot& doc) const;

    // Records one operation of the truck for the signed-in user, with the right of its kind,
    // and returns it. Throws "access_denied" without the right and "invalid_amount"
    // (invalid-argument) for an amount below 1, writing nothing. The category is taken as given.
    CamionOperation enregistrerOperation(const Boutique& shop, const Camion& camion, const QString& categorie,
                                         const QDateTime& date, qint64 montant, const std::optional<QString>& note,
                                         CamionOperationType type) const;

    // The income and expense totals of the shop's operations, of one truck when given.
    QCoro::Task<CamionSolde> calculerSolde(Boutique shop, std::optional<QString> camionId = std::nullopt) const;
    QCoro::Task<CamionFleetStats> dashboardStats(Boutique shop) const;

    // A truck's operations, newest first: the query the detail page follows live.
    docdb::Query queryOperations(const Boutique& shop, const QString& camionId) const;
    // The operations of a result, in its order; one without a date is dated now.
    std::vector<CamionOperation> readOperations(const docdb::QuerySnapshot& snapshot) const;
    CamionOperation readOperation(const docdb::DocumentSnapshot& doc) const;

    // The shop's own categories of the kind, trimmed, blanks dropped, in the order added; none
    // without a settings document or when its field is not a list.
    QCoro::Task<QStringList> getCustomCategories(Boutique shop, CamionOperationType type) const;
    // Adds a category to the shop's list of the kind, with the right of the kind: trimmed, never
    // blank nor a built-in code in any case, never twice exactly (an array union, so additions
    // from several tills all stay).
    void addCustomCategory(const Boutique& shop, const QString& name, CamionOperationType type) const;

    bool canEditCamions() const;
    bool canDeleteCamions() const;
    bool canRecord(CamionOperationType type) const;

private:
    docdb::DocumentReference settingsRef(const QString& boutiqueId) const;

    TruckSources s_;
};
