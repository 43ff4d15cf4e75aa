/*
 * Finds the documents of a shop that a currency change has to archive, and adds up what they hold.
 * Each kind has a reader that pages through a query, filters the page and hands what is left to a
 * callback, waiting for it before reading on. The survey runs these readers to record ids, work
 * bits and totals; the archiving phases run them again to write. Documents marked by the archive
 * being resumed pass the filters. Orders come before clients, since the credit found on orders
 * decides which clients are kept.
 */
#include "currency_archive/currency_archive_selection.h"

#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_archive_error.h"
#include "foundation/collections.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "shop_admin/currency_archive_summary.h"

#include <QSet>

namespace {

namespace AK = CurrencyArchiveKeys;

// An empty text means that no archive has marked the document; a missing mark and one that can't
// be read as text come out the same.
QString markOf(const docdb::DocumentSnapshot& doc) { return records::textForm(doc.get(AK::currencyArchiveId)).value_or(QString()); }

// Not yet archived, or archived by the archive being resumed.
bool selectableMark(const docdb::DocumentSnapshot& doc, const std::optional<QString>& forArchiveId) {
    const QString mark = markOf(doc);
    return mark.isEmpty() || (forArchiveId && mark == *forArchiveId);
}

const QString& labelCommandes() {
    static const QString l = QStringLiteral("CurrencyArchive.fetchCommandes");
    return l;
}

}  // namespace

// The entries keep the order in which customers were first met, and the index gives each one's
// position. Adding c1 300, c2 100 and c1 200 leaves two entries, c1 with 500 and c2 with 100.
void OrderCreditByClient::add(const QString& clientId, qint64 credit) {
    const auto at = index_.constFind(clientId);
    if (at == index_.constEnd()) {
        index_.insert(clientId, qsizetype(entries_.size()));
        entries_.emplace_back(clientId, credit);
    } else {
        entries_[std::size_t(*at)].second += credit;
    }
}

// A customer without order credit reads as 0, so callers need not test for presence first.
qint64 OrderCreditByClient::value(const QString& clientId) const {
    const auto at = index_.constFind(clientId);
    return at == index_.constEnd() ? 0 : entries_[std::size_t(*at)].second;
}

qint64 OrderCreditByClient::total() const {
    qint64 sum = 0;
    for (const auto& [id, credit] : entries_) sum += credit;
    return sum;
}

// Missing and null both count as 0, but any other value that is not a number throws: the change
// stops on that document instead of archiving a wrong amount. The path is passed in for the error,
// as a map does not know where it came from.
qint64 archivedAmount(const docdb::Map& map, const QString& field, const QString& path) {
    const docdb::Value* v = map.find(field);
    if (!v || v->isNull()) return 0;
    if (!v->isNumber()) throw CurrencyArchiveError::typeError(path, field);
    return v->toInt();
}

qint64 archivedAmount(const docdb::DocumentSnapshot& doc, const QString& field) {
    const docdb::Value v = doc.get(field);
    if (v.isNull()) return 0;
    if (!v.isNumber()) throw CurrencyArchiveError::typeError(doc.path(), field);
    return v.toInt();
}

CurrencyArchiveSelection::CurrencyArchiveSelection(docdb::Database db, WriteGuardService& guard)
    : db_(std::move(db)), guard_(guard) {}

QCoro::Task<docdb::QuerySnapshot> CurrencyArchiveSelection::readOnce(docdb::Query query, QString label) {
    QCoro::Task<docdb::QuerySnapshot> reading =
        FirestoreIndexDebug::guard(getQueryOfflineSafe(guard_, std::move(query)), std::move(label));
    co_return co_await reading;
}

// Pages by cursor: each read starts after the last document of the one before. With pages of, say,
// 100, a query of 250 documents takes three reads; one of 200 also takes three, the third coming
// back empty.
QCoro::Task<void> CurrencyArchiveSelection::readPages(docdb::Query query, QString label, Page page) {
    std::optional<docdb::DocumentSnapshot> last;
    for (;;) {
        docdb::Query next = query.limit(kPageSize);
        // A cursor is used rather than a count of documents to skip, because a callback may write
        // marks that take documents out of the query, and a count would then jump over others.
        if (last) next = next.startAfter(*last);
        QCoro::Task<docdb::QuerySnapshot> reading = readOnce(next, label);
        const docdb::QuerySnapshot snap = co_await reading;
        const auto& docs = snap.docs();
        if (docs.empty()) break;
        // The callback gets a reference to this page's documents, so it must finish before the
        // snapshot goes out of scope.
        QCoro::Task<void> handing = page(docs);
        co_await handing;
        // Tested on the page as read, not on what a filter kept, so a page with nothing selected
        // does not end the reading.
        if (qsizetype(docs.size()) < kPageSize) break;
        last = docs.back();
    }
}

// Runs one query for sales and one for pro-formas, both limited to orders that are not trashed. An
// empty shop id reads nothing.
QCoro::Task<void> CurrencyArchiveSelection::forEachCommande(QString boutiqueId, std::optional<QString> forArchiveId, Page page) {
    if (boutiqueId.isEmpty()) co_return;
    namespace K = CommandeKeys;
    // An order that moved between sales and pro-formas while it was read is taken once.
    QSet<QString> seen;
    for (const bool proFormat : {false, true}) {
        const docdb::Query query = db_.collection(K::collection)
                                       .whereEqualTo(K::boutiqueId, boutiqueId)
                                       .whereEqualTo(K::proFormat, proFormat)
                                       .whereEqualTo(K::trashed, false)
                                       .orderBy(K::dateCommande, true);
        QCoro::Task<void> reading = readPages(query, labelCommandes(), [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
            std::vector<docdb::DocumentSnapshot> out;
            for (const docdb::DocumentSnapshot& d : docs) {
                if (seen.contains(d.id())) continue;
                // Recorded before the mark is tested, so an order is judged the first time it is
                // met, whatever its mark may say in the second query.
                seen.insert(d.id());
                if (selectableMark(d, forArchiveId)) out.push_back(d);
            }
            // An empty selection is not handed on, so callbacks are given at least one document.
            if (out.empty()) co_return;
            QCoro::Task<void> handing = page(out);
            co_await handing;
        });
        co_await reading;
    }
}

// First goes through the shop's clients, then fetches one by one the customers with order credit
// whom that query did not return. The credit is held by reference and must stay unchanged until
// the reading ends.
QCoro::Task<void> CurrencyArchiveSelection::forEachClient(QString boutiqueId, const OrderCreditByClient& credit,
                                                          std::optional<QString> forArchiveId, Page page) {
    const auto include = [&](const docdb::DocumentSnapshot& d) {
        // Comes before the amounts, since a client this archive has marked holds 0 for both and
        // would otherwise drop out of a resumed attempt.
        if (forArchiveId && markOf(d) == *forArchiveId) return true;
        const qint64 voucher = archivedAmount(d, AK::carteReduction);
        const qint64 balance = archivedAmount(d, AK::soldeCompte);
        // A negative balance counts as well as a positive one: 0 and -50 is kept, 0 and 0 with no
        // order credit is left out. The mark of another archive does not exclude a client, who may
        // hold new amounts since then.
        return voucher > 0 || balance != 0 || credit.contains(d.id());
    };
    QSet<QString> seen;
    const docdb::Query query = db_.collection(Collections::clients).whereEqualTo(records::boutiqueIdPath, boutiqueId);
    QCoro::Task<void> reading = readPages(query, QStringLiteral("CurrencyArchive.fetchClientsForArchive"),
                                          [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
                                              std::vector<docdb::DocumentSnapshot> out;
                                              for (const docdb::DocumentSnapshot& d : docs) {
                                                  // Only the credit's customers are looked for again below.
                                                  if (credit.contains(d.id())) seen.insert(d.id());
                                                  if (include(d)) out.push_back(d);
                                              }
                                              if (out.empty()) co_return;
                                              QCoro::Task<void> handing = page(out);
                                              co_await handing;
                                          });
    co_await reading;
    std::vector<docdb::DocumentSnapshot> out;
    for (const auto& [clientId, sum] : credit.entries()) {
        if (seen.contains(clientId)) continue;
        QCoro::Task<docdb::DocumentSnapshot> one = getDocOfflineSafe(guard_, db_.collection(Collections::clients).doc(clientId));
        const docdb::DocumentSnapshot d = co_await one;
        seen.insert(clientId);
        // A customer named on an order may have no document; the survey counts such a customer
        // separately.
        if (!d.exists() || !include(d)) continue;
        out.push_back(d);
        // Handed on at the same size as a query's page, so a long list of such customers is not
        // held all at once. The list is cleared after the wait, because the callback works on it
        // by reference.
        if (qsizetype(out.size()) == kPageSize) {
            QCoro::Task<void> handing = page(out);
            co_await handing;
            out.clear();
        }
    }
    if (!out.empty()) {
        QCoro::Task<void> handing = page(out);
        co_await handing;
    }
}

// Unlike the other kinds, an expense is also judged on its cancellation. Without a mark it is kept
// unless annulee is the boolean true; with one, it is kept when the mark is that of the resumed
// archive and left out when it is another's.
QCoro::Task<void> CurrencyArchiveSelection::forEachDepense(QString boutiqueId, std::optional<QString> forArchiveId, Page page) {
    const docdb::Query query = db_.collection(Collections::depenses).whereEqualTo(records::boutiqueIdPath, boutiqueId);
    QCoro::Task<void> reading = readPages(query, QStringLiteral("CurrencyArchive.fetchDepenses"),
                                          [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
                                              std::vector<docdb::DocumentSnapshot> out;
                                              for (const docdb::DocumentSnapshot& d : docs) {
                                                  const QString mark = markOf(d);
                                                  const docdb::Value annulee = d.get(AK::annulee);
                                                  // A cancelled expense holds nothing, unless the archive being
                                                  // resumed cancelled it.
                                                  const bool keep = mark.isEmpty() ? !(annulee.isBool() && annulee.toBool())
                                                                                   : (forArchiveId && mark == *forArchiveId);
                                                  if (keep) out.push_back(d);
                                              }
                                              if (out.empty()) co_return;
                                              QCoro::Task<void> handing = page(out);
                                              co_await handing;
                                          });
    co_await reading;
}

// Selects sessions on their mark alone, open or closed. An empty shop id reads nothing.
QCoro::Task<void> CurrencyArchiveSelection::forEachCaisse(QString boutiqueId, std::optional<QString> forArchiveId, Page page) {
    if (boutiqueId.isEmpty()) co_return;
    const docdb::Query query = db_.collection(Collections::caisses)
                                   .whereEqualTo(records::boutiqueIdPath, boutiqueId)
                                   .orderBy(AK::dateOnly, true);
    QCoro::Task<void> reading = readPages(query, QStringLiteral("CurrencyArchive.fetchCaisses"),
                                          [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
                                              std::vector<docdb::DocumentSnapshot> out;
                                              for (const docdb::DocumentSnapshot& d : docs)
                                                  if (selectableMark(d, forArchiveId)) out.push_back(d);
                                              if (out.empty()) co_return;
                                              QCoro::Task<void> handing = page(out);
                                              co_await handing;
                                          });
    co_await reading;
}

// Fills the ids with their work bits and the summary in one pass over each kind, without keeping
// the documents. An amount that is not a number throws out of the survey, before any result is
// returned.
QCoro::Task<ArchiveSurvey> CurrencyArchiveSelection::survey(QString boutiqueId, std::optional<QString> forArchiveId) {
    namespace K = CommandeKeys;
    ArchiveSurvey s;
    CurrencyArchiveSummary& t = s.summary;
    // Each selected document needs its row and its mark, but for a mark already made.
    const auto work = [&forArchiveId](const docdb::DocumentSnapshot& d) -> quint8 {
        // A document this archive has already marked keeps the row bit, because the mark alone
        // does not tell whether its row was written.
        return (forArchiveId && markOf(d) == *forArchiveId) ? quint8(kNeedsRow) : quint8(kNeedsRow | kNeedsMark);
    };
    QCoro::Task<void> orders = forEachCommande(boutiqueId, forArchiveId, [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
        for (const docdb::DocumentSnapshot& d : docs) {
            // Recorded before the credit is looked at: an order fully paid is archived too, and
            // counts in the total of orders though not among the credit sales.
            s.docs.commandes.insert(d.id(), work(d));
            const qint64 credit = archivedAmount(d, K::credit);
            if (credit <= 0) continue;
            ++t.ventesCreditCount;
            t.totalCreditVentes += credit;
            // A customer that is not a map has no id: the dotted read gives none.
            const QString clientId = records::textForm(d.get(K::client + QLatin1Char('.') + K::id)).value_or(QString());
            // An order without a customer id adds to the credit sales but to no customer. Credits
            // of 300 and 200, the second without a customer, give 500 for the sales and 300 for
            // the customers.
            if (!clientId.isEmpty()) s.orderCredit.add(clientId, credit);
        }
        co_return;
    });
    co_await orders;
    t.commandesTotalCount = qint64(s.docs.commandes.size());
    // Has to wait for the orders to be read: the credit passed here is complete from this point
    // on.
    QCoro::Task<void> clients = forEachClient(boutiqueId, s.orderCredit, forArchiveId,
                                              [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
                                                  for (const docdb::DocumentSnapshot& d : docs) {
                                                      s.docs.clients.insert(d.id(), work(d));
                                                      t.totalBonAchat += archivedAmount(d, AK::carteReduction);
                                                      // Summed with its sign, so balances of 100 and -40
                                                      // add up to 60.
                                                      t.totalSoldeCompte += archivedAmount(d, AK::soldeCompte);
                                                  }
                                                  co_return;
                                              });
    co_await clients;
    // Customers who owe on orders but have no document of their own. They get no row, yet count as
    // clients with credit: 5 selected documents and 1 such customer give 6.
    qint64 creditOnly = 0;
    for (const auto& [id, credit] : s.orderCredit.entries())
        if (!s.docs.clients.contains(id)) ++creditOnly;
    t.clientsCreditCount = qint64(s.docs.clients.size()) + creditOnly;
    t.clientsWithOrderCreditCount = qint64(s.orderCredit.entries().size());
    t.totalClientOrderCredit = s.orderCredit.total();
    QCoro::Task<void> depenses = forEachDepense(boutiqueId, forArchiveId, [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
        for (const docdb::DocumentSnapshot& d : docs) {
            s.docs.depenses.insert(d.id(), work(d));
            // Adds the amount of each expense kept, so one cancelled before the change does not
            // weigh on the total.
            t.totalDepenses += archivedAmount(d, AK::montant);
        }
        co_return;
    });
    co_await depenses;
    t.depensesCount = qint64(s.docs.depenses.size());
    QCoro::Task<void> caisses = forEachCaisse(boutiqueId, forArchiveId, [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
        for (const docdb::DocumentSnapshot& d : docs) {
            s.docs.caisses.insert(d.id(), work(d));
            // The summary adds up what the sessions opened with; their closing amounts are not
            // part of it.
            t.totalCaissesInitial += archivedAmount(d, AK::initialAmount);
        }
        co_return;
    });
    co_await caisses;
    t.caissesCount = qint64(s.docs.caisses.size());
    co_return s;
}
