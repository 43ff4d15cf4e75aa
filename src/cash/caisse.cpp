/*
 * Turns stored cash sessions and their transactions into typed values, and derives session ids,
 * totals and time texts from them. Reading is strict for the session and lenient for each
 * transaction: fromJson throws on a field of the wrong kind, while PosTransaction::fromMap falls
 * back to defaults. Totals depend on documentsRead, which tells whether the list already holds the
 * transactions kept as separate documents.
 */
#include "cash/caisse.h"

#include "clock/clock.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"

#include <QUuid>

namespace K = CaisseKeys;
using docdb::Map;
using docdb::Value;

// The sequence is not part of this map; a caller that wants it stored has to add it.
docdb::Map PosTransaction::toMap() const {
    return Map{{K::transactionId, transactionId},
               {K::amount, amount},
               {K::type, type},
               {K::timestamp, Value(docdb::Timestamp::fromDateTime(timestamp))}};
}

PosTransaction PosTransaction::fromMap(const docdb::Map& map, const platform::Clock& clock) {
    PosTransaction t;
    t.transactionId = records::textForm(map.value(K::transactionId)).value_or(QString());
    const Value amount = map.value(K::amount);
    // A text is trimmed and must be a whole number: " 1500 " reads 1500, "12.5" reads 0. Other
    // kinds keep the default 0.
    if (amount.isInt()) {
        t.amount = amount.toInt();
    } else if (amount.isString()) {
        bool ok = false;
        const qint64 parsed = amount.toString().trimmed().toLongLong(&ok);
        t.amount = ok ? parsed : 0;
    }
    t.type = records::textForm(map.value(K::type)).value_or(QString());
    const Value ts = map.value(K::timestamp);
    if (ts.isTimestamp()) {
        t.timestamp = ts.toDateTime();
    } else if (ts.isString()) {
        // A text that cannot be parsed leaves the time invalid, and the check below then replaces
        // it with the clock's now.
        try {
            t.timestamp = Dates::parseIsoDateTime(ts.toString());
        } catch (const std::exception&) {
        }
    }
    if (!t.timestamp.isValid()) t.timestamp = clock.now();
    const Value sequence = map.value(K::sequence);
    if (sequence.isInt()) t.sequence = sequence.toInt();
    return t;
}

// The sequence is not compared. Times are compared as instants, so the same moment in another zone
// still matches.
bool PosTransaction::sameAs(const PosTransaction& other) const {
    return transactionId == other.transactionId && amount == other.amount && type == other.type &&
           timestamp.toMSecsSinceEpoch() == other.timestamp.toMSecsSinceEpoch();
}

namespace {

std::vector<PosTransaction> readTransactions(const Map& map, const platform::Clock& clock) {
    std::vector<PosTransaction> out;
    const Value* v = map.find(K::transactions);
    if (!v || v->isNull()) return out;
    // A missing or null list is an empty one, but a malformed list or element fails the whole
    // read, so a session never loads with part of its money left out.
    if (!v->isArray()) throw records::RecordError(records::ErrorKeys::invalidField, K::transactions);
    for (const Value& e : v->toArray()) {
        if (!e.isMap()) throw records::RecordError(records::ErrorKeys::invalidField, K::transactions);
        out.push_back(PosTransaction::fromMap(e.toMap(), clock));
    }
    return out;
}

}  // namespace

Caisse Caisse::fromJson(const QString& id, const docdb::Map& map, const platform::Clock& clock) {
    Caisse c;
    c.id = id;
    c.openedAt = records::textOr(map, K::openedAt, QString());
    c.closedAt = records::optionalText(map, K::closedAt);
    c.initialAmount = records::intOr(map, K::initialAmount, 0);
    if (map.has(K::closingAmount)) c.closingAmount = records::intOr(map, K::closingAmount, 0);
    c.dateOnly = records::intOr(map, K::dateOnly, 0);
    c.transactions = readTransactions(map, clock);
    // documentsRead stays false here, so these running totals stand in for the documents until
    // they are merged.
    c.documentsTotal = records::intOr(map, K::totalTransactions, 0);
    c.documentsCount = records::intOr(map, K::nombreTransactions, 0);
    c.utilisateur = records::optionalMap(map, K::utilisateur).value_or(Map());
    records::optionalMap(map, K::boutique);  // must be a map; the record keeps no shop
    return c;
}

// Shop "s1", user "u1" and day 20250131 give "s1_u1_20250131". The same three always give the same
// id; only the suffix sets a reopened session apart.
QString Caisse::dailySessionDocId(const QString& shopId, qint64 day, const QString& userId,
                                  const QString& reopenSuffix) {
    QString id = shopId + QLatin1Char('_') + userId + QLatin1Char('_') + QString::number(day);
    if (!reopenSuffix.isEmpty()) id += QLatin1Char('_') + reopenSuffix;
    return id;
}

QString Caisse::newReopenSuffix() {
    // Without braces a UUID starts with eight hexadecimal digits, so the cut ends just before the
    // first hyphen.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

qint64 Caisse::computeExpectedBalance(qint64 initialAmount, const std::vector<PosTransaction>& transactions) {
    qint64 sum = 0;
    for (const auto& t : transactions) sum += t.amount;
    return initialAmount + sum;
}

// The running total is added only while the documents are unread; afterwards they are in the list
// and would count twice. With 500 in the array and 300 in documents, both states give 800.
qint64 Caisse::transactionsTotal() const {
    return computeExpectedBalance(0, transactions) + (documentsRead ? 0 : documentsTotal);
}

qint64 Caisse::transactionCount() const { return qint64(transactions.size()) + (documentsRead ? 0 : documentsCount); }

QString Caisse::isoText(const QDateTime& time) {
    // The text carries no zone, so the time is made local first; a UTC time written as it stands
    // would pass for local time.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

int Caisse::todayDateInt(const platform::Clock& clock) { return Dates::dateTimeToInt(clock.now()); }

docdb::DocumentReference Caisse::find(const QString& id, const CashDevice& device) {
    return device.db.collection(K::collection).doc(id);
}
