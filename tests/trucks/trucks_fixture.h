#pragma once

#include "../stock/entrepot_fixture.h"
#include "foundation/offline_safe.h"
#include "trucks/camion_service.h"
#include "trucks/truck_sources.h"

#include <functional>

// A device with the application's indexes only and the owner of enterprise E1 signed in, shop
// B1 "Boutique Kaloum", as the truck service is handed them.
class TrucksFixture : public EntrepotFixture {
protected:
    CamionService service() { return CamionService(TruckSources{world.db(), world.clock, session, world.guard()}); }

    static docdb::Map truckForm(const QString& plate, const QString& marque = QStringLiteral("Renault")) {
        return docdb::Map{{"immatriculation", plate}, {"marque", marque}, {"modele", "Midlum"}, {"annee", 2015},
                          {"chauffeur_nom", "Mamadou Diallo"}, {"chauffeur_telephone", "+224622000111"},
                          {"notes", docdb::Value()}, {"statut", "actif"}};
    }
    // A truck added by the owner and read back as the screens hold it.
    Camion addTruck(const QString& plate) {
        const QString id = service().createCamion(shop(), truckForm(plate));
        pumpUntil([&] { return get("camions/" + id).exists(); });
        return Camion::fromJson(id, get("camions/" + id).data());
    }
    // An operation stored as another till (or an older build) left it.
    void storedOperation(const QString& id, const docdb::Map& fields, const QString& camionId = QStringLiteral("c1"),
                         const QString& boutique = QStringLiteral("B1")) {
        docdb::Map m{{"camion", docdb::Map{{"id", camionId}, {"immatriculation", "AB-123"}}}, {"boutique", docdb::Map{{"id", boutique}}}};
        for (const auto& [k, v] : fields) m.insert(k, v);
        set("camion_operations/" + id, m);
    }
    // Writes are started in call order: once this one shows, every earlier one has landed.
    void settleWrites() {
        guardedSet(world.guard(), world.db().doc("marks/m" + QString::number(++marks_)), docdb::Map{{"n", marks_}});
        pumpUntil([&] { return get("marks/m" + QString::number(marks_)).exists(); });
    }
    // The translation key of what the call threw, "" when it did not.
    static QString refusalKey(const std::function<void()>& call) {
        try {
            call();
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return {};
    }
    docdb::Value settingsField(const QString& field) { return field_("camion_settings/B1", field); }
    docdb::Value field_(const QString& path, const QString& key) { return get(path).data().value(key); }

    int marks_ = 0;
};
