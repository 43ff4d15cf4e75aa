#pragma once

#include "restaurant_world.h"

#include "docdb/json.h"
#include "orders/commande.h"
#include "platform/dorvik_shared_storage.h"
#include "printing/printer_config_store.h"
#include "restaurant/kitchen_display_service.h"

namespace restaurant_fixture {

// A restaurant till's kitchen: the service over the world's shared folder, database and clock,
// orders made of lines of dishes (kitchen lines) and drinks, and what the file and the
// database hold.
class KitchenTest : public RestaurantTest {
protected:
    // A line of a product; kitchen: its "passage_cuisine".
    static Map line(const QString& nom, const Value& quantite, const Value& course = Value(), const Value& kitchen = Value(true),
                    const QString& note = QString()) {
        Map produit{{"id", nom.toLower()}, {"nom", nom}, {"passage_cuisine", kitchen}, {"categorie", Map{{"id", "plats"}}}};
        if (!note.isEmpty()) produit.insert("note", note);
        Map l{{"produit", produit}};
        if (!quantite.isNull()) l.insert("quantite", quantite);
        if (!course.isNull()) l.insert("course", course);
        return l;
    }
    Commande order(const QString& id, const Array& lignes, const QString& numero = "N-1", qint64 ageMs = 0) const {
        Map m{{"numero_commande", numero},
              {"date_commande", Value(world.clock.now().addMSecs(-ageMs))},
              {"lignes", lignes},
              {"caissier", Map{{"id", "U1"}, {"nom", "Awa"}}},
              {"table", Map{{"id", "t1"}, {"nom", "T4"}}},
              {"serveur", Map{{"nom", "Moussa"}}}};
        return Commande::fromJson(id, m, world.clock);
    }

    std::optional<Map> state() const { return kitchen->readState(); }
    Array tickets() const {
        const auto s = state();
        return s ? s->value("tickets").toArray() : Array();
    }
    QStringList ticketIds() const {
        QStringList out;
        for (const Value& t : tickets()) out << t.toMap().value("id").toString();
        return out;
    }
    Map ticket(const QString& id) const {
        for (const Value& t : tickets())
            if (t.toMap().value("id").toString() == id) return t.toMap();
        return Map();
    }
    // The kitchen's documents, by id.
    std::map<QString, Map> documents() {
        spin();
        std::map<QString, Map> out;
        const docdb::QuerySnapshot snap = await(db().collection("kitchen_tickets").get());
        for (const auto& d : snap.docs()) out[d.id()] = d.data();
        return out;
    }
    // A kitchen or bar station of the device, named "Imprimante " and its id.
    void station(const QString& id, PrinterRole role, const QString& label) {
        PrinterStation s;
        s.id = id;
        s.role = role;
        s.name = "Imprimante " + id;
        s.customLabel = label;
        PrinterConfigStore(world.kv()).saveStation(s);
    }
    void writeFile(const QString& text) const { storage.writeSync("kitchen_display_state", Value(text)); }
    void writeState(const Map& state) const { storage.writeJson("kitchen_display_state", state); }

    platform::DorvikSharedStorage storage{world.sharedFolder()};
    std::shared_ptr<KitchenDisplayService> kitchen =
        std::make_shared<KitchenDisplayService>(storage, world.db(), world.guard(), world.clock, session, world.kv());
};

}  // namespace restaurant_fixture
