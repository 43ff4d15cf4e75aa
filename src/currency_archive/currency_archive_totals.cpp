/*
 * Gathers what a shop's earlier archives hand on to a new one, and adds up its totals.
 * loadInheritedRows takes the inheritable archives oldest first and pages through their four row
 * subcollections, a row read later replacing an earlier one of the same id. Amounts of the wrong
 * kind are flagged during that walk and judged at the end, when it is known which row was kept.
 * The kind number, 0 to 3, ties subcollections, id keys, places and figures together, so those
 * tables must keep one order.
 */
#include "currency_archive/currency_archive_totals.h"

#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_archive_error.h"
#include "currency_archive/currency_change_archive.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"

#include <QSet>

#include <vector>

namespace {

namespace TK = CurrencyArchiveKeys;

QString rowText(const docdb::DocumentSnapshot& row, const QString& key) {
    return records::textForm(row.get(key)).value_or(QString());
}

// A row's figures as its totals read them; an amount that is not a number is kept as such and
// fails the totals only if the row is the one kept for its id.
struct Figures {
    qint64 a = 0;
    qint64 b = 0;
    QString client;  // an order row's customer id
    quint8 bad = 0;  // 1: a is not a number, 2: b is not
};

// Keeps apart two cases that a plain 0 would merge: null counts as 0, while a text or a map gives
// no value, which figuresOf records as a bad bit.
std::optional<qint64> amountOf(const docdb::DocumentSnapshot& row, const QString& field) {
    const docdb::Value v = row.get(field);
    if (v.isNull()) return qint64(0);
    if (!v.isNumber()) return std::nullopt;
    return v.toInt();
}

// Kind indexes the table unchecked, so it must be 0 to 3. Only kind 1 has a second amount: a row
// whose bonAchat is 500 and whose soldeCompte is a text gives a = 500, b = 0, bad = 2.
Figures figuresOf(int kind, const docdb::DocumentSnapshot& row) {
    static const QString* const first[] = {&TK::credit, &TK::bonAchat, &TK::montant, &TK::initialAmount};
    Figures f;
    const std::optional<qint64> a = amountOf(row, *first[kind]);
    if (a) f.a = *a;
    else f.bad |= 1;
    if (kind == 1) {
        const std::optional<qint64> b = amountOf(row, TK::soldeCompte);
        if (b) f.b = *b;
        else f.bad |= 2;
    }
    // A customer that is not a map has no id: the dotted read gives none.
    if (kind == 0) f.client = rowText(row, TK::client + QLatin1Char('.') + CommandeKeys::id);
    return f;
}

}  // namespace

const QString& InheritedArchiveRows::subcollection(int kind) {
    static const QString* const subs[kKinds] = {&TK::ventesCredit, &TK::clientsCredit, &TK::depenses, &TK::caisses};
    return *subs[kind];
}

const QString& InheritedArchiveRows::idKey(int kind) {
    static const QString* const keys[kKinds] = {&TK::commandeId, &TK::clientId, &TK::depenseId, &TK::caisseId};
    return *keys[kind];
}

qint64 InheritedArchiveRows::rowCount() const {
    qint64 n = 0;
    for (const auto& kind : rows) n += qint64(kind.size());
    return n;
}

namespace CurrencyArchiveTotals {

QCoro::Task<std::optional<InheritedArchiveRows>> loadInheritedRows(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    QCoro::Task<docdb::QuerySnapshot> reading = FirestoreIndexDebug::guard(
        getQueryOfflineSafe(guard, CurrencyChangeArchive::listForBoutique(db, boutiqueId)),
        QStringLiteral("CurrencyArchive.loadInheritedPayload"));
    const docdb::QuerySnapshot archives = co_await reading;
    if (archives.docs().empty()) co_return std::nullopt;
    InheritedArchiveRows out;
    // The query lists newest first; walking it backwards makes a higher index in archiveIds mean a
    // newer archive, which the replacing below relies on.
    for (auto it = archives.docs().rbegin(); it != archives.docs().rend(); ++it)
        if (CurrencyChangeArchive::isInheritableStatus(records::textForm(it->get(TK::status)).value_or(QString())))
            out.archiveIds.push_back(it->id());

    // The figures of each id's kept row, in the order the ids were first met.
    std::array<std::vector<Figures>, InheritedArchiveRows::kKinds> figures;
    // Where each id's entry stands in figures, so a newer row overwrites its figures in place and
    // the totals do not count an id twice.
    std::array<QHash<QString, qsizetype>, InheritedArchiveRows::kKinds> figureAt;
    CurrencyArchiveSelection pages(db, guard);
    for (int archive = 0; archive < out.archiveIds.size(); ++archive) {
        const docdb::DocumentReference ref = db.collection(TK::collection).doc(out.archiveIds[archive]);
        for (int kind = 0; kind < InheritedArchiveRows::kKinds; ++kind) {
            auto& places = out.rows[std::size_t(kind)];
            QCoro::Task<void> rows = pages.readPages(
                ref.collection(InheritedArchiveRows::subcollection(kind)), QStringLiteral("CurrencyArchive.loadInheritedPayload"),
                [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
                    for (const docdb::DocumentSnapshot& row : docs) {
                        const QString id = rowText(row, InheritedArchiveRows::idKey(kind));
                        // A row without an id could not be matched with a newer one, so it is left
                        // out of both the places and the totals.
                        if (id.isEmpty()) continue;
                        const auto at = places.find(id);
                        if (at == places.end()) {
                            places.insert(id, InheritedArchiveRows::Place{archive, archive, {}});
                            figureAt[std::size_t(kind)].insert(id, qsizetype(figures[std::size_t(kind)].size()));
                            figures[std::size_t(kind)].push_back(figuresOf(kind, row));
                            continue;
                        }
                        // With archives 0, 1 and 2 and an id held by 0 and 2, first stays 0,
                        // newest becomes 2 and newestDoc names the row in 2. A repeat within the
                        // archive where the id was first met leaves newestDoc empty, as newest
                        // still equals first.
                        at->newest = archive;
                        at->newestDoc = at->first == archive ? QString() : row.id();
                        figures[std::size_t(kind)][std::size_t(figureAt[std::size_t(kind)].value(id))] = figuresOf(kind, row);
                    }
                    co_return;
                });
            co_await rows;
        }
    }
    if (out.rowCount() == 0) co_return std::nullopt;

    const QString path = TK::collection + QLatin1Char('/');
    // Sees kept rows only: a bad amount in an older archive does no harm once a newer row of the
    // same id has replaced it.
    const auto checked = [&path](const Figures& f, quint8 bit, const QString& sub, const QString& field) {
        if (f.bad & bit) throw CurrencyArchiveError::typeError(path + sub, field);
    };
    CurrencyArchiveSummary& s = out.summary;
    s.commandesTotalCount = qint64(figures[0].size());
    QSet<QString> withOrderCredit;
    for (const Figures& f : figures[0]) {
        checked(f, 1, TK::ventesCredit, TK::credit);
        // A credit of 0 or less still counts in commandesTotalCount but adds nothing to the sums;
        // a credit without a customer id goes into totalCreditVentes but not into
        // totalClientOrderCredit.
        if (f.a <= 0) continue;
        ++s.ventesCreditCount;
        s.totalCreditVentes += f.a;
        if (f.client.isEmpty()) continue;
        withOrderCredit.insert(f.client);
        s.totalClientOrderCredit += f.a;
    }
    // A customer known from both an order and a row of its own counts once: orders with credit for
    // A and B and customer rows for B and C give clientsCreditCount 3 and
    // clientsWithOrderCreditCount 2.
    QSet<QString> clientIds = withOrderCredit;
    for (auto it = out.rows[1].cbegin(); it != out.rows[1].cend(); ++it) clientIds.insert(it.key());
    for (const Figures& f : figures[1]) {
        checked(f, 1, TK::clientsCredit, TK::bonAchat);
        checked(f, 2, TK::clientsCredit, TK::soldeCompte);
        s.totalBonAchat += f.a;
        s.totalSoldeCompte += f.b;
    }
    s.clientsCreditCount = clientIds.size();
    s.clientsWithOrderCreditCount = withOrderCredit.size();
    s.depensesCount = qint64(figures[2].size());
    for (const Figures& f : figures[2]) {
        checked(f, 1, TK::depenses, TK::montant);
        s.totalDepenses += f.a;
    }
    s.caissesCount = qint64(figures[3].size());
    for (const Figures& f : figures[3]) {
        checked(f, 1, TK::caisses, TK::initialAmount);
        s.totalCaissesInitial += f.a;
    }
    co_return out;
}

}  // namespace CurrencyArchiveTotals
