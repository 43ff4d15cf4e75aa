/*
 * Gives the currency archive tests a world with one shop and an owner, and stands between the
 * archive job and its writes. The job gets its collaborators from sources(), whose commit function
 * notes each tag and can refuse it, so a test can stop the job at a chosen slice and then run it
 * again. Helpers store orders, customers, expenses and cash sessions in the live collections, and
 * others read documents back. Tags, progress and the cleared count add up over all runs in a test.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "currency_archive/currency_change_archive_service.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QSet>

#include <gtest/gtest.h>

// A device holding the application's declared indexes only, the owner signed in and shop B1 in
// francs; every slice the job commits is recorded by its tag, and those named in failing are
// refused.
class CurrencyArchiveFixture : public ::testing::Test {
protected:
    // The indexes are declared before the first document is stored.
    CurrencyArchiveFixture() {
        declareApplicationIndexes(*world.local);
        set("boutiques/B1", docdb::Map{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"taux_us", 8600}, {"taux_euro", 9400},
                                       {"entreprise", docdb::Map{{"id", "E1"}}}});
    }

    // Static, because the session member is initialised from it. The company E1 is the same as the
    // shop's, and another role can be passed in.
    static Utilisateur owner(const QString& role = QStringLiteral("Administrateur")) {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.role = role;
        u.entreprise = docdb::Map{{"id", "E1"}};
        return u;
    }
    // Read from the database on each call, so after a change it returns the shop as now stored.
    Boutique shop() { return Boutique::fromJson("B1", get("boutiques/B1").data()); }

    // Both callbacks capture the fixture, so a service built on these sources must not outlive it.
    CurrencyArchiveSources sources() {
        return CurrencyArchiveSources{world.db(), world.guard(), TestWorld::kv(), world.clock, session, [this] { ++cleared; },
                                      [this](docdb::WriteBatch batch, QString tag) { return commitRecorded(std::move(batch), std::move(tag)); }};
    }
    QCoro::Task<bool> commitRecorded(docdb::WriteBatch batch, QString tag) {
        // Noted before the refusal, so tags lists attempted commits, not just successful ones. A
        // tag named in failing returns false and writes nothing.
        tags.push_back(tag);
        if (failing.contains(tag)) co_return false;
        QCoro::Task<bool> committing = commitBatchOfflineSafe(world.guard(), std::move(batch), tag);
        co_return co_await committing;
    }

    // The change to EUR as the currency sheet asks it, with every progress reported.
    QString changeToEuro(CurrencyChangeArchiveService& on, std::optional<QString> resume = std::nullopt) {
        return await(on.archiveAndApplyBoutiqueUpdate(
            "GNF", shop(), docdb::Map{{"devise", "EUR"}, {"taux_euro", 1}}, "EUR",
            [this](const CurrencyArchiveProgress& p) { progress.push_back(p); }, resume));
    }

    void set(const QString& path, const docdb::Map& data) { await(world.db().doc(path).set(data)); }
    docdb::DocumentSnapshot get(const QString& path) { return await(world.db().doc(path).get()); }
    docdb::Map data(const QString& path) { return get(path).data(); }
    docdb::Value field(const QString& path, const QString& key) { return data(path).value(key); }
    // Counts the whole collection, without filtering by shop.
    qint64 count(const QString& collection) { return qint64(await(world.db().collection(collection).get()).size()); }
    // Progress and marks are guarded writes, sent on the event loop.
    void waitForField(const QString& path, const QString& key, const docdb::Value& value) {
        waitOrFail([&] { return field(path, key) == value; }, "the archive's stored field");
    }

    // The shop's live documents.
    void order(const QString& id, qint64 credit, const docdb::Value& client = docdb::Value(), bool proFormat = false,
               int minutesAgo = 0) {
        set("commandes/" + id,
            docdb::Map{{"numero_commande", "N-" + id}, {"boutique", docdb::Map{{"id", "B1"}}}, {"pro_format", proFormat},
                       {"trashed", false}, {"credit", credit}, {"client", client}, {"montant_total", credit + 1000},
                       {"montant_payer", 1000},
                       {"date_commande", docdb::Timestamp::fromDateTime(world.clock.now().addSecs(-60 * minutesAgo))}});
    }
    // Passing another shop's id stores a customer who does not belong to B1.
    void customer(const QString& id, qint64 voucher, qint64 balance, const QString& boutique = QStringLiteral("B1")) {
        set("clients/" + id, docdb::Map{{"nom", "Client " + id}, {"telephone", "620000000"}, {"boutique", docdb::Map{{"id", boutique}}},
                                        {"carte_reduction", voucher}, {"solde_compte", balance}});
    }
    void expense(const QString& id, qint64 montant, bool annulee = false) {
        set("depenses/" + id, docdb::Map{{"numero_depense", "D-" + id}, {"montant", montant}, {"description", "Loyer"},
                                         {"boutique", docdb::Map{{"id", "B1"}}}, {"annulee", annulee},
                                         {"date_depense", docdb::Timestamp::fromDateTime(world.clock.now())}});
    }
    // Without the last two arguments the closing time and closing amount hold an empty value. The
    // underscore keeps the name apart from the session member.
    void session_(const QString& id, int dateOnly, qint64 initial, const docdb::Value& closedAt = docdb::Value(),
                  const docdb::Value& closing = docdb::Value()) {
        set("caisses/" + id, docdb::Map{{"boutique", docdb::Map{{"id", "B1"}}}, {"date_only", dateOnly}, {"openedAt", "2026-01-14T08:00:00"},
                                        {"closedAt", closedAt}, {"initialAmount", initial}, {"closingAmount", closing},
                                        {"utilisateur", docdb::Map{{"id", "u1"}}}});
    }
    // The short form of a customer, to embed in an order; it carries the same name that customer()
    // stores for that id.
    static docdb::Map client(const QString& id) { return docdb::Map{{"id", id}, {"nom", "Client " + id}}; }

    TestWorld world{{.faulty = true}};
    FixedSessionUserSource session{owner()};
    std::vector<QString> tags;
    // Filled by a test before a run, and emptied when a later run should get through.
    QSet<QString> failing;
    std::vector<CurrencyArchiveProgress> progress;
    // Goes up each time the job calls the third-from-last kind of source, the plain callback given
    // in sources().
    int cleared = 0;
};
