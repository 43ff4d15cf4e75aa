#include "backend/access_rights.h"

#include "docdb/listeners.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/mouvement_compte_client.h"
#include "orders/mouvement_compte_client_keys.h"

#include <QHash>

#include <cstdlib>

namespace backend::access {

namespace {

QString compteTextAt(const std::optional<docdb::Map>& m, const QString& path) {
    const docdb::Value* v = m ? m->findPath(path) : nullptr;
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

// "clients/<id>" -> "<id>", else empty.
QString customerIdOf(const docdb::ChangedDocument& c) {
    if (c.collection != ClientKeys::collection) return QString();
    return c.path.section(QLatin1Char('/'), 1, 1);
}

// An order names its customer; an edit in place may also give back to the one it had.
bool namesCustomer(const docdb::ChangedDocument& c, const QString& id) {
    const QString path = CommandeKeys::client + QStringLiteral(".id");
    return compteTextAt(c.before, path) == id || compteTextAt(c.after, path) == id;
}

// The most a sale's voucher can move: what the order cost and the reduction it took, as it was
// and as it is (an edit gives back what it took, then takes again).
qint64 voucherRoom(const docdb::ChangedDocument& order) {
    qint64 room = 0;
    for (const auto* m : {&order.before, &order.after})
        room += std::abs(moneyAt(*m, CommandeKeys::montantTotal)) + std::abs(moneyAt(*m, CommandeKeys::montantTtc)) +
                std::abs(moneyAt(*m, CommandeKeys::reduction));
    return room;
}

// Zeroed under a new currency-archive mark by a shop's editor, the archive holding the
// customer's row: the amounts live on there, in the old currency.
bool neutralisedByArchive(const Rights& rights, const docdb::ChangedDocument& c, const QString& id, const Reader& read) {
    static const QString mark = QStringLiteral("currency_archive_id");
    const QString archive = compteTextAt(c.after, mark);
    if (archive.isEmpty() || archive == compteTextAt(c.before, mark) || !read) return false;
    if (!rights.may(UserAction::ajouterModifierPointDeVente)) return false;
    if (moneyAt(c.after, ClientKeys::soldeCompte) != 0 || moneyAt(c.after, ClientKeys::carteReduction) != 0) return false;
    if (archive.contains(QLatin1Char('/'))) return false;
    return read(QStringLiteral("currency_change_archives/%1/clients_credit/%2").arg(archive, id)).has_value();
}

}  // namespace

// A movement of a customer's account is money that went through a till: it is recorded by
// those who may edit customers (or by a return's credit note) and never changed or removed
// afterwards, so the ledger and the balance it explains stay together.
void checkMouvementCompteClient(const Rights& rights, const std::optional<docdb::Map>& before,
                                const std::optional<docdb::Map>& after) {
    if (before) {
        if (after && *before == *after) return;  // a replayed write of the same movement
        throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Account movements are never changed"));
    }
    if (!rights.mayAny({UserAction::ajouterModifierClients, UserAction::creerRetourDefectueux}))
        throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Your role does not allow recording account movements"));
}

// A customer's account balance moves by exactly the movements the batch records for him; his
// voucher only beside an order of his that uses or earns it, and by no more than that order holds.
void checkCustomerBalances(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes, const platform::Clock& clock,
                           const Reader& read) {
    QHash<QString, qint64> moved;  // customer id -> the movements' signed sum
    for (const auto& c : changes) {
        if (c.collection != MouvementCompteClientKeys::collection || c.before || !c.after) continue;
        const MouvementCompteClient m = MouvementCompteClient::fromJson(c.path.section(QLatin1Char('/'), 1, 1), *c.after, clock);
        moved[m.clientId] += m.type == TypeMouvementCompteClient::retrait ? -m.montant : m.montant;
    }
    for (const auto& c : changes) {
        const QString id = customerIdOf(c);
        if (id.isEmpty() || !c.after) continue;
        if (neutralisedByArchive(rights, c, id, read)) continue;
        const qint64 balance = moneyAt(c.after, ClientKeys::soldeCompte) - moneyAt(c.before, ClientKeys::soldeCompte);
        if (balance != moved.value(id))
            denied(QStringLiteral("The account balance of %1 moves only with its account movements").arg(c.path));
        const qint64 voucher = moneyAt(c.after, ClientKeys::carteReduction) - moneyAt(c.before, ClientKeys::carteReduction);
        if (voucher == 0) continue;
        qint64 room = 0;
        for (const auto& o : changes)
            if (o.collection == CommandeKeys::collection && namesCustomer(o, id)) room += voucherRoom(o);
        if (std::abs(voucher) > room)
            denied(QStringLiteral("The voucher of %1 moves only with the order that uses or earns it").arg(c.path));
    }
}

}  // namespace backend::access
