/*
 * Turns order changes read from the database's change logs into one notification document per
 * order. A timer calls drain, which walks the logs in turn; drainLog reads each a page at a time
 * and passes the entries to handle, which loads the order and creates its notification. The
 * position reached in each log is kept in memory and saved to the state file after each page.
 * Entries may therefore be handled twice after a stop, which is harmless because the notification
 * takes the order's id and is only ever created, not overwritten.
 */
#include "backend/notification_writer.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "docdb/owner_only_files.h"
#include "foundation/collections.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "notifications/notification_keys.h"
#include "orders/commande_keys.h"

#include <QDebug>
#include <QFile>

#include <limits>

namespace backend {

namespace {
namespace C = CommandeKeys;

// Looks the key up as a path, so a dotted key such as client + ".nom" reaches into a nested map; a
// missing value gives an empty string.
QString text(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.findPath(key);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

// A true flag settles it; a false or missing one still leaves the source text to decide. That text
// is trimmed and lowercased first, so " Site Web " counts as the storefront.
bool isStorefrontOrder(const docdb::Map& order) {
    if (const docdb::Value* v = order.find(C::vitrine); v && v->isBool() && v->toBool()) return true;
    const QString source = text(order, C::source).trimmed().toLower();
    return source == QStringLiteral("storefront") || source == QStringLiteral("site web") || source == QStringLiteral("site");
}
}  // namespace

// The saved state is loaded here, before any drain can run. The timer is only set up; polling
// begins with start().
NotificationWriter::NotificationWriter(std::shared_ptr<docdb::Client> db, QString stateFile, platform::Clock& clock,
                                       QObject* parent)
    : QObject(parent), db_(std::move(db)), stateFile_(std::move(stateFile)), clock_(clock) {
    loadState();
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { runInBackground(drain()); });
}

void NotificationWriter::start() {
    runInBackground(drain());
    poll_.start();
}

docdb::Map NotificationWriter::notificationFor(const QString& orderId, const docdb::Map& order) {
    const bool storefront = isStorefrontOrder(order);
    const QString numero = text(order, C::numeroCommande);
    QString client = text(order, C::client + QStringLiteral(".nom")).trimmed();
    if (client.isEmpty()) client = QStringLiteral("Client");
    QString currency = text(order, C::boutique + QStringLiteral(".devise")).trimmed();
    if (currency.isEmpty()) currency = Money::defaultCurrency;
    // An order without a total is shown with an amount of 0.
    const docdb::Value total = order.value(C::montantTotal, docdb::Value(qint64(0)));
    const QString body = client + QStringLiteral(" \u2014 ") + Money::moneyFormat(total, currency) +
                         (storefront ? QStringLiteral(" (Site web)") : QStringLiteral(" (Caisse)"));
    namespace NK = NotificationKeys;
    return docdb::Map{{NK::boutiqueId, text(order, C::boutique + QStringLiteral(".id"))},
                      {NK::type, NK::typeNewOrder},
                      {NK::commandeId, orderId},
                      {NK::numeroCommande, numero},
                      {NK::title, QStringLiteral("Nouvelle commande #") + numero},
                      {NK::body, body},
                      {NK::source, storefront ? NK::sourceStorefront : NK::sourceCaisse},
                      {NK::readUserIds, docdb::Array{}},
                      {NK::createdAt, docdb::FieldValue::serverTimestamp()}};
}

// An unknown log is at 0 once the writer has started, so it is read from its beginning; before the
// first start the answer is -1.
qint64 NotificationWriter::position(const QString& log) const {
    const auto it = after_.find(log);
    return it == after_.end() ? (started_ ? 0 : -1) : it->second;
}

QCoro::Task<qint64> NotificationWriter::logEnd(QString log) {
    // Past every entry, so that a pruned log does not refuse the read.
    docdb::ChangeLogQuery q;
    q.afterSequence = std::numeric_limits<qint64>::max() - 1;
    q.limit = 1;
    q.log = log;
    auto read = db_->readChanges(q);
    const docdb::ChangeLogPage page = co_await read;
    co_return page.lastSequence;
}

QCoro::Task<void> NotificationWriter::drain() {
    // Allows one drain at a time: a timer tick that comes while another drain is awaiting returns
    // at once. The flag is cleared after the catch, so a failed drain does not block the next one.
    if (draining_) co_return;
    draining_ = true;
    try {
        auto listing = db_->changeLogs();
        const QStringList logs = co_await listing;
        if (!started_) {
            // The very first start: from the logs' ends.
            for (const QString& log : logs) {
                auto end = logEnd(log);
                after_[log] = co_await end;
            }
            // Set only once the end of every listed log is known. If one of those reads throws,
            // nothing is saved and the next drain takes all the ends again.
            started_ = true;
            sinceMs_ = clock_.nowMs();
            saveState();
        }
        for (const QString& log : logs) {
            auto one = drainLog(log);
            co_await one;
        }
    } catch (const std::exception& e) {
        qWarning() << "backend: the notification writer stopped on" << e.what() << "; it tries again";
    }
    draining_ = false;
}

QCoro::Task<void> NotificationWriter::drainLog(QString log) {
    // A log begun since the last drain is all news.
    qint64& after = after_.try_emplace(log, 0).first->second;
    // The reference points into a std::map, whose elements stay in place when others are added, so
    // it remains valid across the awaits and advancing it moves the remembered position directly.
    for (;;) {
        docdb::ChangeLogQuery q;
        q.afterSequence = after;
        q.collectionPath = C::collection;
        q.log = log;
        docdb::ChangeLogPage page;
        // The recovery has to await, which C++ does not allow inside a catch block, so the handler
        // only sets this flag.
        bool pruned = false;
        try {
            auto read = db_->readChanges(q);
            page = co_await read;
        } catch (const docdb::Error& e) {
            // Any other error goes up to drain, which logs it; the position stays put and the next
            // poll tries again.
            if (!dorvik::hasCode(e, docdb::Code::OutOfRange)) throw;
            // Entries were pruned before they were handled: those orders are lost to the
            // notifications; go on from the end.
            qWarning() << "backend: notifications skipped pruned changes:" << e.what();
            pruned = true;
        }
        if (pruned) {
            auto end = logEnd(log);
            after = co_await end;
            saveState();
            continue;
        }
        for (const auto& entry : page.entries) {
            auto one = handle(entry);
            co_await one;
            // Advanced only after the entry was handled. With entries 11, 12 and 13, a throw on 12
            // leaves the position at 11, and the next drain begins again with 12.
            after = entry.sequence;
        }
        // An empty page means the log is caught up. Otherwise the position is saved and the next
        // page is read.
        if (page.entries.empty()) break;
        saveState();
    }
}

QCoro::Task<void> NotificationWriter::handle(const docdb::ChangeLogEntry& entry) {
    // Only entries that write a whole order count; other kinds of change raise no notification.
    if (entry.kind != QStringLiteral("set") && entry.kind != QStringLiteral("create")) co_return;
    // The order is read as it stands now, not as it was at the entry: one deleted since is
    // skipped, and one edited since is announced with its current content.
    auto get = db_->getDocument(entry.path, docdb::Source::Default);
    const docdb::DocumentSnapshot doc = co_await get;
    if (!doc.exists()) co_return;
    // The date test needs both a timestamp in the order and a known start time. With sinceMs_ at
    // 1000, an order dated 999 is skipped and one dated 1000 is notified; an order without a date
    // goes through.
    const docdb::Map& order = doc.data();
    // A past order written again after the first start is not a new one.
    if (const docdb::Value* date = order.find(C::dateCommande); date && date->isTimestamp() && sinceMs_ > 0 &&
                                                                date->toTimestamp().toMillis() < sinceMs_)
        co_return;
    docdb::Write w;
    w.kind = docdb::Write::Kind::Create;
    w.path = Collections::boutiqueNotifications + QLatin1Char('/') + doc.id();
    w.data = notificationFor(doc.id(), order);
    try {
        // Create-only: a replay never duplicates a notification nor touches its read marks.
        auto commit = db_->commit({w}, docdb::newOperationId());
        co_await commit;
    } catch (const docdb::Error& e) {
        // An existing notification counts as success, so the position can move past the entry;
        // other errors are rethrown and the entry is retried.
        if (!dorvik::hasCode(e, docdb::Code::AlreadyExists)) throw;
    }
}

void NotificationWriter::loadState() {
    if (stateFile_.isEmpty()) return;
    QFile f(stateFile_);
    // With no readable file the writer stays unstarted, and the first drain begins at the logs'
    // ends.
    if (!f.open(QIODevice::ReadOnly)) return;
    try {
        const docdb::Value v = docdb::json::read(f.readAll());
        if (!v.isMap()) return;
        const docdb::Map& m = v.toMap();
        // "after" is the shared log's, as it was before there were several.
        if (const docdb::Value* a = m.find(QStringLiteral("after")); a && a->isInt()) {
            after_[QString()] = a->toInt();
            started_ = true;
        }
        if (const docdb::Value* logs = m.find(QStringLiteral("logs")); logs && logs->isMap())
            for (const auto& [log, at] : logs->toMap())
                if (at.isInt()) after_[log] = at.toInt();
        if (const docdb::Value* s = m.find(QStringLiteral("since_ms")); s && s->isInt()) sinceMs_ = s->toInt();
    } catch (const std::exception& e) {
        qWarning() << "backend: the notification writer's state is unreadable, it starts from the logs' ends:" << e.what();
        // Positions read before the failure are dropped too, so that a half-loaded state is not
        // mistaken for a known one.
        after_.clear();
        started_ = false;
    }
}

void NotificationWriter::saveState() const {
    if (stateFile_.isEmpty()) return;
    docdb::Map logs;
    // The shared log has the empty name and is saved under "after", so it is left out of this map.
    for (const auto& [log, at] : after_)
        if (!log.isEmpty()) logs.insert(log, at);
    const docdb::Map m{{QStringLiteral("after"), position()}, {QStringLiteral("logs"), docdb::Value(std::move(logs))},
                       {QStringLiteral("since_ms"), sinceMs_}};
    // A failed save only warns: the position in memory still advances and the next save writes it.
    // After a restart, the entries since the last saved position are simply handled again.
    if (!docdb::owner_only::replaceFile(stateFile_, docdb::json::write(docdb::Value(m))))
        qWarning() << "backend: the notification writer could not save its position";
}

}  // namespace backend
