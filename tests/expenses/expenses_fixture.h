#pragma once

#include "../cash/cash_world.h"
#include "expenses/depense.h"
#include "expenses/depense_keys.h"
#include "foundation/dates.h"
#include "roles/role_permission_service.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

// A shop's till with its signed-in user, the application's indexes and, when a test grants
// them, a role of the enterprise holding only the rights it names.
class ExpensesTest : public ::testing::Test {
protected:
    ExpensesTest() {
        useSession(world);
        world.atEnd([&r = world.roles()] { await(r.dispose()); });
    }
    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(awa);
    }

    CashDevice till() { return signedInTill(world); }

    // A shop-bound user under a role of its own that holds exactly these rights, signed in.
    Utilisateur grant(const QStringList& rights, const QString& id = "U1", const QString& nom = "Awa") {
        docdb::Array perms;
        for (const QString& p : rights) perms.emplace_back(p);
        const QString role = QStringLiteral("Role ") + id;
        await(world.db().doc("roles/r-" + id).set(docdb::Map{
            {"nom", role}, {"permissions", perms}, {"entreprise", docdb::Map{{"id", "E1"}}}, {"is_system", false}}));
        if (!signedUp_) world.signUp();
        signedUp_ = true;
        // Read again whole: the role is new.
        await(world.roles().dispose());
        auto task = world.roles().initialize(docdb::Map{{"id", "E1"}});
        waitOrFail(world.clock, 200, [&] { return task.isReady(); }, "the task to finish");
        await(std::move(task));
        Utilisateur u = makeUser(id, nom, role);
        signIn(u);
        return u;
    }

    QString openToday() {
        const auto id = await(Caisse::openDailyCashRegister(shop, 0, till()));
        world.clock.advance(1500);
        return id.value_or(QString());
    }
    std::vector<PosTransaction> transactionsOf(const QString& session) { return await(Caisse::read(session, till()))->transactions; }
    docdb::Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    bool exists(const QString& path) { return await(world.db().doc(path).get()).exists(); }

    // An entry as the forms build it: money out with a type, money in without.
    docdb::Map entry(qint64 montant, const QString& source, bool expense, const QString& description = "Loyer",
                     const QDateTime& at = {}) const {
        const QDateTime when = at.isValid() ? at : world.clock.now();
        docdb::Map m{{"numero_depense", "4226011510000"},
                     {"description", description},
                     {"montant", montant},
                     {"date_depense", docdb::Value(when)},
                     {"date_only", Dates::dateTimeToInt(when)},
                     {"source", source},
                     {"moyen_paiement", docdb::Value()},
                     {"no_cheque", docdb::Value()},
                     {"caissier", awa.toJson()},
                     {"boutique", shop.toJson()}};
        if (expense) {
            m.insert("nom_beneficiaire", "Bailleur");
            m.insert("type_mouvement_cash", docdb::Map{{"id", "t1"}, {"nom", "Loyer"}, {"boutique", shop.toJson()}});
        } else {
            m.insert("nom_payeur", "Mariam");
            m.insert("type_mouvement_cash", docdb::Value());
        }
        return m;
    }

    // A movement stored as it stands, without its cash effect: of today or daysBack before, each
    // one a minute older than the one before, so that a list shows them in the order put.
    void putMovement(const QString& id, const docdb::Map& extra = {}, int daysBack = 0, qint64 montant = 1000) {
        const QDateTime at = world.clock.now().addDays(-daysBack).addSecs(-60 * ++putCount_);
        docdb::Map m{{"numero_depense", id.toUpper()},
                     {"montant", montant},
                     {"date_depense", docdb::Value(at)},
                     {"date_only", Dates::dateTimeToInt(at)},
                     {"source", "Banque"},
                     {"boutique", docdb::Map{{"id", "B1"}}},
                     {"caissier", docdb::Map{{"id", "U1"}, {"nom", "Awa"}}},
                     {"type_mouvement_cash", docdb::Map{{"id", "t1"}, {"nom", "Loyer"}, {"boutique", docdb::Map{{"id", "B1"}}}}},
                     {"search_terme", docdb::Array{"x"}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("depenses").doc(id).set(m));
    }

    TestWorld world{TestWorld::Options{.faulty = true}};
    int putCount_ = 0;
    bool signedUp_ = false;
    Utilisateur awa = makeUser("U1", "Awa");
    Boutique shop = makeShop("B1");
};
