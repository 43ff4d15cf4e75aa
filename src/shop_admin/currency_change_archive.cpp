/*
 * Changes a shop's currency only when no business data is found in the old one. The change runs
 * preview again, refuses if anything turns up, then has the writer store the map and lastly clears
 * the local work. Errors leave as exceptions, except failed reads, which anyOf turns into a sign
 * of data.
 */
#include "shop_admin/currency_change_archive.h"

#include "errors/error.h"
#include "foundation/collections.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"

CurrencyArchiveStandIn::CurrencyArchiveStandIn(docdb::Database db, Writer writer, std::function<void()> clearLocalWork)
    : db_(std::move(db)), writer_(std::move(writer)), clearLocalWork_(std::move(clearLocalWork)) {}

// The arguments are taken by value because the coroutine may outlive the caller's own variables
// while it waits for the read.
QCoro::Task<qint64> CurrencyArchiveStandIn::anyOf(QString collection, QString boutiqueId) {
    try {
        // The limit makes the result 0 or 1: it tells whether a record exists, not how many there
        // are.
        QCoro::Task<docdb::QuerySnapshot> read =
            db_.collection(collection).whereEqualTo(records::boutiqueIdPath, boutiqueId).limit(1).get();
        const docdb::QuerySnapshot snap = co_await read;
        co_return qint64(snap.docs().size());
    } catch (const std::exception&) {
        // Unknown is not empty: a currency change over unseen data would misread its amounts.
        co_return 1;
    }
}

QCoro::Task<CurrencyArchiveSummary> CurrencyArchiveStandIn::preview(Boutique shop) {
    // The three figures are therefore signs of presence; a shop with 40 orders and no expenses
    // shows 1 and 0.
    CurrencyArchiveSummary s;
    s.commandes = co_await anyOf(Collections::commandes, shop.id);
    s.depenses = co_await anyOf(Collections::depenses, shop.id);
    s.caisses = co_await anyOf(Collections::caisses, shop.id);
    co_return s;
}

QCoro::Task<QString> CurrencyArchiveStandIn::archiveAndApplyBoutiqueUpdate(QString, Boutique shop, docdb::Map map, QString,
                                                                           Progress progress, std::optional<QString>) {
    if (shop.id.isEmpty())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), QStringLiteral("currency_change_error"),
                            QStringLiteral("no shop to archive"));
    // Read again at the change: what the preview saw may have changed since.
    QCoro::Task<CurrencyArchiveSummary> checking = preview(shop);
    const CurrencyArchiveSummary summary = co_await checking;
    // A read that failed ends here too, so a shop whose data could not be checked is refused with
    // the same key.
    if (summary.hasData())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), needsArchiveKey,
                            QStringLiteral("the shop has data in its currency"));
    if (progress) progress(QStringLiteral("currency_archive_phase_apply"), 0.5);
    QCoro::Task<void> write = writer_(shop, map);
    co_await write;
    // Comes after the awaited write: if that throws, the user's cart, edited order and cash
    // session are left as they were.
    if (clearLocalWork_) clearLocalWork_();
    if (progress) progress(QStringLiteral("currency_archive_phase_apply"), 1.0);
    // Nothing was archived: no archive id names it.
    co_return QString();
}
