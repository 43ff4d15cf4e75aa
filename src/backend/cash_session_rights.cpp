#include "backend/access_rights.h"

#include "cash/caisse_keys.h"
#include "docdb/doc_path.h"
#include "docdb/listeners.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "session/utilisateur.h"

#include <QHash>

#include <algorithm>

namespace backend::access {

namespace K = CaisseKeys;

namespace {

QString textAt(const docdb::Map& m, const QString& path) {
    const docdb::Value* v = m.findPath(path);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

bool isCashManager(const Rights& rights) {
    const QString role = rights.record.value(UtilisateurKeys::role).toString();
    return rights.hasEveryRight() || role == RoleNames::root || role == RoleNames::partenaire;
}

bool ownSession(const Rights& rights, const std::optional<docdb::Map>& session) {
    return session && textAt(*session, K::utilisateurId) == rights.uid;
}

// What puts money into a session of another user of the shop: a sale rung up on the till's
// open session, an order's edit, payment or cancel posted to its day's session.
const std::vector<UserAction> kPostsToAnotherSession = {UserAction::vendreDesProduits, UserAction::effectuerDesPaiements,
                                                        UserAction::modifierCommande, UserAction::annulerCommande};

// The former form's array only grows: each stored transaction is still there.
bool onlyAppended(const docdb::Map& before, const docdb::Map& after) {
    const docdb::Value b = before.value(K::transactions);
    const docdb::Value a = after.value(K::transactions);
    if (!a.isArray()) return false;
    if (!b.isArray()) return b.isNull();
    for (const docdb::Value& t : b.toArray())
        if (std::find(a.toArray().begin(), a.toArray().end(), t) == a.toArray().end()) return false;
    return true;
}

// The same transaction written again (a till's queue sent twice): only its time of writing moves.
bool sameAgain(const docdb::Map& before, const docdb::Map& after) {
    QStringList changed = changedFields(&before, &after);
    changed.removeAll(K::createdAt);
    return changed.isEmpty();
}

// "caisses/<id>" of a session or of a transaction's path, else empty.
QString sessionPathOf(const docdb::ChangedDocument& c, bool* transaction) {
    const QString owner = sessionOfTransaction(c.path);
    *transaction = !owner.isEmpty();
    if (*transaction) return owner;
    return c.collection == K::collection ? c.path : QString();
}

bool isOrder(const docdb::ChangedDocument& c) {
    return c.collection == CommandeKeys::collection;
}

bool trashToggled(const docdb::ChangedDocument& c) {
    const auto flag = [](const std::optional<docdb::Map>& m) {
        const docdb::Value* v = m ? m->find(CommandeKeys::trashed) : nullptr;
        return v && v->isBool() && v->toBool();
    };
    return c.before && c.after && flag(c.before) != flag(c.after);
}

// What a cancel or a restore of the order may post at most: each payment it recorded.
qint64 paidOnOrder(const std::optional<docdb::Map>& order) {
    qint64 sum = std::abs(moneyAt(order, CommandeKeys::montantPayer));
    const docdb::Value* list = order ? order->find(CommandeKeys::paiements) : nullptr;
    if (list && list->isArray())
        for (const docdb::Value& e : list->toArray())
            if (e.isMap()) sum += std::abs(moneyAt(e.toMap(), QStringLiteral("montant")));
    return sum;
}

struct SessionMoves {
    const docdb::ChangedDocument* session = nullptr;
    qint64 added = 0;  // the amounts of the transactions added, less those removed
    qint64 count = 0;
};

}  // namespace

qint64 moneyAt(const std::optional<docdb::Map>& m, const QString& field) {
    const docdb::Value* v = m ? m->findPath(field) : nullptr;
    return v ? records::wholeNumber(*v) : 0;
}

QString sessionOfTransaction(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4 || parts[0] != K::collection || parts[2] != K::transactionsCollection) return QString();
    return parts[0] + QLatin1Char('/') + parts[1];
}

// A session is its user's; a manager of the enterprise corrects any. Another user of the shop
// only adds to it what his sale, payment or cancel posts there, with its totals.
void checkCashSession(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    if (isCashManager(rights) || ((!before || ownSession(rights, before)) && (!after || ownSession(rights, after)))) return;
    if (rights.mayAny(kPostsToAnotherSession) && before && after) {
        const QStringList changed = changedFields(&*before, &*after);
        const bool onlyCash = std::all_of(changed.begin(), changed.end(), [](const QString& f) {
            return f == K::transactions || f == K::totalTransactions || f == K::nombreTransactions;
        });
        if (!changed.isEmpty() && onlyCash && (!changed.contains(K::transactions) || onlyAppended(*before, *after))) return;
    }
    denied(QStringLiteral("The cash session is another user's"));
}

// A transaction is written once: added by its session's user, a manager or a till posting a
// sale there, removed only by the first two, never rewritten.
void checkCashTransaction(const Rights& rights, const std::optional<docdb::Map>& session,
                          const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    if (before && after) {
        if (sameAgain(*before, *after)) return;
        denied(QStringLiteral("A cash transaction is never rewritten"));
    }
    if (isCashManager(rights) || ownSession(rights, session)) return;
    if (!before && after && rights.mayAny(kPostsToAnotherSession)) return;
    denied(QStringLiteral("The cash session is another user's"));
}

// Between the batch's documents: a session's totals move by exactly the transactions the batch
// adds or removes under it, and what goes into another user's session is what the batch's
// orders were paid (or, for a cancel or a restore, at most what they had recorded).
void checkCashBatch(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes, const Reader& read) {
    QHash<QString, SessionMoves> sessions;
    for (const auto& c : changes) {
        bool transaction = false;
        const QString session = sessionPathOf(c, &transaction);
        if (session.isEmpty()) continue;
        SessionMoves& m = sessions[session];
        if (!transaction) {
            m.session = &c;
            continue;
        }
        if (c.before && c.after) continue;  // the same again: checked as it was written
        const qint64 sign = c.after ? 1 : -1;
        m.added += sign * moneyAt(c.after ? c.after : c.before, K::amount);
        m.count += sign;
    }
    if (sessions.isEmpty()) return;

    qint64 othersAdded = 0;
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
        const SessionMoves& m = it.value();
        if (m.session && !m.session->after) continue;  // a session deleted with what it held
        const std::optional<docdb::Map> before = m.session ? m.session->before : read(it.key());
        const std::optional<docdb::Map> after = m.session ? m.session->after : before;
        const qint64 total = moneyAt(after, K::totalTransactions) - moneyAt(before, K::totalTransactions);
        const qint64 count = moneyAt(after, K::nombreTransactions) - moneyAt(before, K::nombreTransactions);
        if (total != m.added || count != m.count)
            denied(QStringLiteral("The totals of %1 move only with the transactions written beside them").arg(it.key()));
        if (!isCashManager(rights) && !ownSession(rights, after)) othersAdded += m.added;
    }
    if (othersAdded == 0) return;

    qint64 paid = 0;
    qint64 cancelled = 0;
    bool orders = false;
    for (const auto& c : changes) {
        if (!isOrder(c) || !c.after) continue;
        orders = true;
        if (trashToggled(c)) cancelled += std::max(paidOnOrder(c.before), paidOnOrder(c.after));
        else paid += moneyAt(c.after, CommandeKeys::montantPayer) - moneyAt(c.before, CommandeKeys::montantPayer);
    }
    const qint64 unexplained = othersAdded - paid;
    if (!orders || std::abs(unexplained) > cancelled)
        denied(QStringLiteral("What goes into another user's cash session is what the batch's orders were paid"));
}

}  // namespace backend::access
