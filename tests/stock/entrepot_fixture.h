#pragma once

#include "roles/role_permission_service.h"
#include "session/session_user.h"
#include "stock/emplacement_stock.h"
#include "stock_fixture.h"
#include "support/session_world.h"
#include "support/wait_until.h"

// The stock fixture with a signed-in user whose rights the screens ask for.
class EntrepotFixture : public StockFixture {
protected:
    EntrepotFixture() {
        useSession(world);
        world.atEnd([&r = world.roles()] { await(r.dispose()); });
        LocalSession::setSessionUser(world.kv(), owner());
    }

    // A shop-bound user of a role of the enterprise holding only these rights; each call a
    // role of its own, so a test can sign in again with other rights.
    void signInWith(const QStringList& permissions) {
        docdb::Array perms;
        for (const QString& p : permissions) perms.emplace_back(p);
        const QString role = QStringLiteral("Limited%1").arg(++roles_);
        set(QStringLiteral("roles/r-") + role,
            docdb::Map{{"nom", role}, {"permissions", perms}, {"entreprise", docdb::Map{{"id", "E1"}}}, {"is_system", false}});
        if (!signedUp_) world.signUp();
        signedUp_ = true;
        auto task = world.roles().initialize(docdb::Map{{"id", "E1"}});
        waitOrFail(world.clock, 200, [&] { return task.isReady(); }, "the task to finish");
        await(std::move(task));
        Utilisateur u = owner();
        u.code = QStringLiteral("4821");
        u.role = role;
        LocalSession::setSessionUser(world.kv(), u);
        // The roles already live hear of a new one through their listener.
        for (const QString& p : permissions)
            if (const std::optional<UserAction> a = UserActions::fromName(p))
                waitOrFail([&] { return session.can(*a); }, "the role's rights");
    }

    bool signedUp_ = false;
    int roles_ = 0;
    static docdb::Map shopRef(const QString& id, const QString& nom) { return docdb::Map{{"id", id}, {"nom", nom}}; }
    void warehouse(const QString& id, const QString& nom, const docdb::Array& boutiques, bool actif = true) {
        docdb::Array ids;
        for (const docdb::Value& b : boutiques) ids.push_back(b.toMap().value("id"));
        docdb::Array terms = StockEmplacement::searchTerms(nom);
        set("entrepots/" + id, docdb::Map{{"nom", nom}, {"entreprise", docdb::Map{{"id", "E1"}}}, {"boutiques", boutiques},
                                          {"boutique_ids", ids}, {"actif", actif}, {"search_terme", terms}});
    }
    void namedRow(const QString& produit, const QString& entrepot, qint64 qty, const QString& nom, const QString& boutique = "B1") {
        set(QStringLiteral("stock_emplacements/%1_%2_%3").arg(boutique, produit, entrepot),
            docdb::Map{{"produit_id", produit}, {"produit_nom", nom}, {"boutique_id", boutique}, {"entrepot_id", entrepot}, {"quantite", qty}});
    }
};
