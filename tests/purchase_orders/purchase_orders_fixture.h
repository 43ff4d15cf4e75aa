#pragma once

#include "../suppliers/fake_internet_probe.h"
#include "../suppliers/suppliers_fixture.h"
#include "platform/reachability.h"
#include "suppliers/internet_probe.h"
#include "purchase_orders/purchase_order_sources.h"

// The purchasing world as the purchase-order screens get it, with products of shop B1 and an
// internet check that answers what it is told (and can hold its answer back).
class PurchaseOrdersFixture : public SuppliersFixture {
protected:
    class FakeInternet : public InternetProbe {
    public:
        platform::FakeReachability answers;
        // When set, the answer is this probe's instead of answers'.
        InternetProbe* answeredBy = nullptr;
        QCoro::Task<bool> isInternet() override {
            if (answeredBy) {
                auto backend = answeredBy->isInternet();
                co_return co_await backend;
            }
            auto asking = answers.isInternetReachable();
            co_return co_await asking;
        }
    };

    FakeInternet internet;

    PurchaseOrderSources orderSources() { return PurchaseOrderSources{world.db(), TestWorld::kv(), world.clock, session, world.guard()}; }

    static docdb::Map shopRefB1() { return docdb::Map{{"boutique", docdb::Map{{"id", "B1"}}}}; }
    // A product of B1 at a purchase price, with its sale units when given.
    void article(const QString& id, const QString& nom, qint64 prixAchat, const docdb::Array& conditionnements = {}, qint64 stock = 5) {
        set("produits/" + id, docdb::Map{{"nom", nom},
                                         {"prix_achat", prixAchat},
                                         {"stock", stock},
                                         {"categorie", shopRefB1()},
                                         {"conditionnements", conditionnements}});
    }
    void supplier(const QString& id, const QString& nom, const QString& telephone = QString()) {
        set("fournisseurs/" + id, docdb::Map{{"nom", nom},
                                             {"telephone", telephone.isEmpty() ? docdb::Value() : docdb::Value(telephone)},
                                             {"email", docdb::Value()},
                                             {"adresse", docdb::Value()},
                                             {"boutique", shopCopy()},
                                             {"search_terme", docdb::Array{}}});
    }
    static docdb::Value packaging(const QString& nom, const docdb::Value& quantite, const QString& uniteBase = QString(),
                                  const docdb::Value& totalUnite = docdb::Value()) {
        docdb::Map c{{"nom", nom}, {"quantite", quantite}, {"unite_base", uniteBase.isEmpty() ? docdb::Value() : docdb::Value(docdb::Map{{"nom", uniteBase}})}};
        if (!totalUnite.isNull()) c.insert("total_unite", totalUnite);
        return docdb::Value(c);
    }
};
