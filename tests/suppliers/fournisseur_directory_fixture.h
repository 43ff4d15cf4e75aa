/*
 * Fills the database with suppliers, deliveries and purchase orders, and records navigation
 * instead of showing pages. A test stores its documents first, as the helpers write straight to
 * the collections and move no stock. Deliveries and orders name their supplier by id, which must
 * match the id given to supplier() for the amounts to be attributed to it. PageNavigator keeps
 * what was pushed, and can hold an object as the top page until the test deletes it.
 */
#pragma once

#include "suppliers/fournisseur_detail_args.h"

#include "suppliers_fixture.h"

#include "foundation/navigator.h"
#include "suppliers/fournisseur_keys.h"

#include <QObject>
#include <QPointer>

// The supplier directory's world: suppliers of shop B1 with their search terms, and their
// deliveries and purchase orders as stored.
class FournisseurDirectoryFixture : public SuppliersFixture {
protected:
    // Pushes record their route; the page on top is an object the test deletes to "close" it.
    struct PageNavigator : Navigator {
        QStringList pushed;
        docdb::Map lastArgs;
        std::optional<FournisseurDetailArgs> lastPage;
        // A QPointer turns null by itself when the object is deleted, so topPage() then reports no
        // page.
        QPointer<QObject> top;
        // While this is false a push is recorded but no page object exists, and topPage() stays
        // null.
        bool keepPages = false;
        void push(const QString& route, const docdb::Map& args) override {
            pushed << route;
            lastArgs = args;
            if (keepPages) top = new QObject;
        }
        void pushOpening(ScreenOpening opening) override {
            pushed << opening.name;
            // The pointer form of any_cast gives null for arguments of another type. lastPage then
            // keeps its earlier value, so check `pushed` as well.
            if (auto* a = std::any_cast<FournisseurDetailArgs>(&opening.args)) lastPage = *a;
            if (keepPages) top = new QObject;
        }
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
        QObject* topPage() const override { return top.data(); }
    };

    void supplier(const QString& id, const QString& nom, std::optional<QString> telephone = std::nullopt,
                  std::optional<QString> email = std::nullopt, std::optional<QString> adresse = std::nullopt) {
        docdb::Array terms;
        // The terms come from the same function the supplier class offers, so searches run against
        // realistic terms.
        for (const QString& t : Fournisseur::searchTerms(nom, telephone, email)) terms.push_back(docdb::Value(t));
        // A detail that wasn't given is stored as a null under its key, not left out.
        const auto value = [](const std::optional<QString>& t) { return t ? docdb::Value(*t) : docdb::Value(); };
        set("fournisseurs/" + id, docdb::Map{{"nom", nom}, {"telephone", value(telephone)}, {"email", value(email)},
                                             {"adresse", value(adresse)}, {"boutique", shopCopy()}, {"search_terme", terms}});
    }
    static docdb::Map ref(const QString& id, const QString& nom) { return docdb::Map{{"id", id}, {"nom", nom}}; }
    // The paid amount is derived: a total of 1000 with 400 remaining is stored as 600 paid, with
    // no payment entry to account for it.
    void livraison(const QString& id, const QString& fournisseurId, qint64 total, qint64 restant, bool supprime = false) {
        set("livraisons_fournisseur/" + id,
            docdb::Map{{"numero", "LF-" + id}, {"date", docdb::Value(QDateTime(QDate(2024, 3, 5), QTime(9, 0)))}, {"date_only", 20240305},
                       {"lignes", docdb::Array()}, {"fournisseur", ref(fournisseurId, "x")}, {"boutique", shopCopy()},
                       {"utilisateur", docdb::Map{{"id", "u1"}}},
                       {"total", total}, {"paiements", docdb::Array()}, {"montant_paye", total - restant}, {"montant_restant", restant},
                       {"recus", docdb::Array()}, {"stock_applied", false}, {"supprime", supprime}});
    }
    // Orders are entirely unpaid, and received unless another status is given.
    void bon(const QString& id, const QString& fournisseurId, qint64 total, const QString& statut = "recu") {
        set("bons_commande/" + id, docdb::Map{{"numero", "BC-" + id}, {"date", docdb::Value(QDateTime(QDate(2024, 3, 4), QTime(9, 0)))},
                                              {"date_only", 20240304}, {"statut", statut}, {"lignes", docdb::Array()},
                                              {"fournisseur", ref(fournisseurId, "x")}, {"boutique", shopCopy()}, {"total", total},
                                              {"paiements", docdb::Array()}, {"montant_paye", 0}, {"montant_restant", total}});
    }
    // A shop in GNF with a dollar rate, as kept on the device.
    static Boutique gnfShopWithDollar(double tauxUs) {
        Boutique b = shop();
        b.devise = QStringLiteral("GNF");
        b.tauxUs = docdb::Value(tauxUs);
        return b;
    }
};
