/*
 * Lists the write batches the server refused, as the remote client keeps them, and lets a manager
 * retry, discard or export them. RefusedWrites copies the batches afresh on each list call;
 * RefusedWritesState holds one such copy and the display rows built from it. A retry or discard
 * goes down to the client by number, and its success rebuilds both, as does the guard's change
 * signal. The notice and the export work from the held copy, so they show the state of the last
 * reload.
 */
#include "foundation/refused_writes.h"

#include "docdb/json.h"
#include "docdb/owner_only_files.h"
#include "docdb/remote/remote_client.h"
#include "docdb/wire.h"
#include "foundation/app_translations.h"
#include "foundation/collections.h"
#include "foundation/write_guard_service.h"
#include "platform/save_file_dialog.h"

#include <QPointer>

namespace {

// Exactly one slash means a document directly in the collection; a document nested under an order
// has more and does not count.
bool isOrder(const QString& path) { return path.count(QLatin1Char('/')) == 1 && path.section(QLatin1Char('/'), 0, 0) == Collections::commandes; }

// The order number of the first order the batch writes in full; null when it writes none.
QString saleNumberOf(const std::vector<docdb::Write>& writes) {
    for (const auto& w : writes) {
        if (!isOrder(w.path) || w.kind == docdb::Write::Kind::Delete) continue;
        const docdb::Value n = w.data.value(QStringLiteral("numero_commande"));
        // An order without a text number gives an empty string that is not null. Null alone means
        // "no order", so returning QString() here would stop the batch from counting as a sale.
        return n.isString() ? n.toString() : QStringLiteral("");
    }
    return QString();
}

bool isSaleBatch(const std::vector<docdb::Write>& writes) { return !saleNumberOf(writes).isNull(); }

}  // namespace

std::vector<RefusedWrite> RefusedWrites::list() const {
    std::vector<RefusedWrite> out;
    // The locked pointer keeps the client alive while its batches are read.
    const auto client = client_.lock();
    if (!client) return out;
    for (const auto& b : client->refusedBatches()) {
        RefusedWrite r;
        r.number = b.number;
        r.operationId = b.operationId;
        r.code = b.code;
        r.message = b.message;
        r.refusedAt = QDateTime::fromMSecsSinceEpoch(b.refusedAtMs);
        for (const auto& w : b.writes) {
            // A path appears once, at its first write, while writes keeps every entry: writes to
            // A, B, A give two paths and three writes.
            if (!r.paths.contains(w.path)) r.paths << w.path;
            r.writes.push_back(docdb::Value(docdb::wire::fromWrite(w)));
        }
        r.saleNumber = saleNumberOf(b.writes);
        out.push_back(std::move(r));
    }
    return out;
}

bool RefusedWrites::retry(qint64 number) {
    const auto client = client_.lock();
    // A client that is gone reads as a failed retry, the same as a number it no longer holds.
    return client && client->retryRefused(number);
}

bool RefusedWrites::discard(qint64 number) {
    const auto client = client_.lock();
    return client && client->discardRefused(number);
}

RefusedWrites::Counts RefusedWrites::countsOf(const docdb::remote::RemoteClient& client) {
    Counts n;
    for (const auto& b : client.refusedBatches()) {
        // Each batch counts once however many documents it writes, so sales can't exceed writes.
        ++n.writes;
        if (isSaleBatch(b.writes)) ++n.sales;
    }
    return n;
}

QString refusedWritesNotice(int writes, int sales) {
    if (writes <= 0) return QString();
    // Sales by name when that is all there is; any other write makes them writes.
    const bool allSales = sales == writes;
    // With 3 writes and 3 sales the sales text is used with count 3; with 3 and 2, the writes
    // text, still with count 3. A single one takes the "_one" key, which gets no count.
    const QString key = allSales ? QStringLiteral("refused_sales_notice") : QStringLiteral("refused_writes_notice");
    if (writes == 1) return AppTranslations::tr(key + QStringLiteral("_one"));
    return AppTranslations::trParams(key, {{QStringLiteral("count"), QString::number(writes)}});
}

RefusedWritesState::RefusedWritesState(RefusedWrites& source, WriteGuardService& guard, bool manages, QObject* parent)
    : QObject(parent), source_(source), guard_(guard), manages_(manages) {
    // Passing this as context ends the connection with the state. The reload after it fills the
    // rows before the constructor returns.
    connect(&guard_, &WriteGuardService::refusedWritesChanged, this, [this] { reload(); });
    reload();
}

void RefusedWritesState::reload() {
    // Replaces the held copy and the rows together, in the same order, and signals last so that
    // listeners find both up to date. References taken from rows() earlier no longer hold after
    // this.
    writes_ = source_.list();
    rows_.clear();
    for (const auto& w : writes_) {
        Row row;
        row.number = w.number;
        // A sale whose number is empty is titled by its first path instead; value(0) gives an
        // empty text when there is no path.
        if (w.isSale())
            row.title = AppTranslations::trParams(QStringLiteral("refused_write_sale"),
                                                  {{QStringLiteral("number"), w.saleNumber.isEmpty() ? w.paths.value(0) : w.saleNumber}});
        else
            row.title = AppTranslations::trParams(QStringLiteral("refused_write_other"), {{QStringLiteral("path"), w.paths.value(0)}});
        row.reason = AppTranslations::trParams(QStringLiteral("refused_write_reason"),
                                               {{QStringLiteral("message"), w.message}, {QStringLiteral("code"), w.code}});
        row.when = w.refusedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        rows_.push_back(std::move(row));
    }
    emit rowsChanged();
}

QString RefusedWritesState::notice() const {
    int sales = 0;
    for (const auto& w : writes_)
        if (w.isSale()) ++sales;
    return refusedWritesNotice(int(writes_.size()), sales);
}

bool RefusedWritesState::retry(qint64 number) {
    // Lacking the right returns silently, while a retry that does not go through emits failed and
    // leaves the rows as they were.
    if (!manages_) return false;
    if (!source_.retry(number)) {
        emit failed(AppTranslations::tr(QStringLiteral("refused_writes_retry_failed")));
        return false;
    }
    reload();
    return true;
}

bool RefusedWritesState::discard(qint64 number) {
    // Unlike retry, a discard that fails emits nothing.
    if (!manages_ || !source_.discard(number)) return false;
    reload();
    return true;
}

QByteArray RefusedWritesState::exportJson() const {
    docdb::Array all;
    for (const auto& w : writes_) {
        docdb::Map m;
        m.insert(QStringLiteral("operation_id"), w.operationId);
        // Written in UTC, so the file reads the same in any time zone; the rows show the date as
        // list() made it, in local time.
        m.insert(QStringLiteral("refused_at"), w.refusedAt.toUTC().toString(Qt::ISODateWithMs));
        m.insert(QStringLiteral("code"), w.code);
        m.insert(QStringLiteral("message"), w.message);
        if (w.isSale()) m.insert(QStringLiteral("numero_commande"), w.saleNumber);
        m.insert(QStringLiteral("writes"), docdb::Value(w.writes));
        all.push_back(docdb::Value(std::move(m)));
    }
    return docdb::json::write(docdb::Value(std::move(all)));
}

QCoro::Task<bool> RefusedWritesState::exportTo(platform::SaveFileDialog& dialog) {
    // The state may be destroyed while the dialog is open, so self is tested after the wait,
    // before any member is touched. The JSON is built only then, and holds the writes as they
    // stand once the path is chosen.
    QPointer<RefusedWritesState> self(this);
    auto choosing = dialog.choosePath(AppTranslations::tr(QStringLiteral("refused_writes_export")),
                                      QStringLiteral("ecritures_refusees.json"), QStringLiteral("json"));
    const std::optional<QString> path = co_await choosing;
    if (!self || !path) co_return false;
    // Only the device's own user reads what the sales held: written 0600, whole or not at all.
    if (!docdb::owner_only::replaceFile(*path, exportJson())) {
        emit failed(AppTranslations::trParams(QStringLiteral("refused_writes_export_failed"), {{QStringLiteral("error"), *path}}));
        co_return false;
    }
    co_return true;
}
