/*
 * Answers attendance terminals over plain HTTP and turns the lines they push into punches and
 * daily time entries. A request goes from the route through bioRespond to bioServe, which
 * identifies the terminal by secret and serial number, parses the body and matches terminal user
 * numbers to employees of the terminal's company. The result is handed to bioFileIn, which files
 * it in one transaction together with the terminal's own counters. The callable at the end makes
 * the secret and puts it in the address given to the terminal; bioAuthenticate later reads that
 * same record, kept under the terminal's document id.
 */
#include "backend/biometric_clock.h"

#include "foundation/record_fields.h"
#include "hr/employer_copy.h"
#include "hr/employer_keys.h"
#include "hr/hr_days.h"
#include "hr/pointage.h"
#include "hr/pointage_device_keys.h"
#include "hr/pointage_keys.h"
#include "platform/server_deployment_settings.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <sodium.h>

#include <algorithm>
#include <map>
#include <set>

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {

namespace BioDK = PointageDeviceKeys;
namespace BioPK = PointageKeys;
namespace BioEK = EmployerKeys;

// 32 random bytes written in hex give the 64 characters bioLooksLikeSecret demands, so the two
// must change together.
constexpr int kBioSecretBytes = 32;
// What one push may hold: a terminal sends its log in batches far below this.
constexpr qsizetype kBioMaxPushBytes = 1024 * 1024;
constexpr int kBioMaxLines = 2000;

HttpResponse bioText(int status, const QByteArray& text) {
    HttpResponse r;
    r.status = status;
    r.body = text;
    r.contentType = QByteArrayLiteral("text/plain");
    return r;
}

// An empty value never matches, so a terminal without a stored secret is refused. Lengths are
// compared first because sodium_memcmp reads the same number of bytes from both sides.
bool bioSameSecret(const QString& a, const QString& b) {
    const QByteArray x = a.toLatin1(), y = b.toLatin1();
    return x.size() == y.size() && !x.isEmpty() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

// Checks the form only, not whether the secret belongs to a terminal. Uppercase digits fail, since
// toHex writes lowercase.
bool bioLooksLikeSecret(const QString& s) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(s).hasMatch();
}

QString bioNewSecret() {
    unsigned char buf[kBioSecretBytes];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf).toHex());
}

struct BioDevice {
    QString id;
    Map data;
};

// The active terminal of that serial number whose secret is the path's, if any.
QCoro::Task<std::optional<BioDevice>> bioAuthenticate(docdb::Database db, QString secret, QString serial) {
    // A malformed secret or a missing serial number is turned away before any query is made.
    if (serial.isEmpty() || !bioLooksLikeSecret(secret)) co_return std::nullopt;
    auto finding = db.collection(BioDK::collection).whereEqualTo(BioDK::serialNumber, serial).get();
    const docdb::QuerySnapshot found = co_await finding;
    std::optional<BioDevice> hit;
    // Several terminal records may carry the same serial number, of different companies for
    // instance, so the secret decides which one is meant.
    for (const docdb::DocumentSnapshot& d : found.docs()) {
        auto reading = db.collection(BioDK::secretsCollection).doc(d.id()).get();
        const docdb::DocumentSnapshot kept = co_await reading;
        const QString stored = kept.exists() ? kept.data().value(BioDK::secret).toString() : QString();
        // Every candidate is compared, so the time says nothing of which one matched.
        if (bioSameSecret(stored, secret) && !hit) hit = BioDevice{d.id(), d.data()};
    }
    if (!hit) co_return std::nullopt;
    // Only an explicit false switches a terminal off; a record without the field counts as active.
    // The caller gets the same empty result as for a wrong secret.
    const Value actif = hit->data.value(BioDK::actif);
    if (actif.isBool() && !actif.toBool()) co_return std::nullopt;
    co_return hit;
}

struct BioPunch {
    QString user;
    QDateTime at;
};

struct BioParsed {
    std::vector<BioPunch> punches;
    QString error;  // the first unreadable line's
};

BioParsed bioParse(const QByteArray& body) {
    // Captures the user number, then the date and time; whatever follows is ignored. "17
    // 2024-03-05 08:01:22 0 1" gives user 17 at 08:01:22.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\S+)\\s+(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})(\\s.*)?$"));
    BioParsed out;
    int count = 0;
    for (const QString& raw : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
        const QString text = raw.trimmed();
        if (text.isEmpty()) continue;
        // Blank lines are not counted but unreadable ones are.
        if (++count > kBioMaxLines) break;
        const auto m = line.match(text);
        QDateTime at;
        if (m.hasMatch()) {
            at = QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The terminal's text carries no offset, so it is taken as the server's local time.
            // The day a punch falls on depends on this.
            at.setTimeSpec(Qt::LocalTime);
        }
        // The pattern checks only the shape: 2024-02-30 passes it and is refused here as no real
        // date. A bad line is skipped and the lines after it are still read.
        if (!m.hasMatch() || !at.isValid()) {
            if (out.error.isEmpty()) out.error = QStringLiteral("Ligne illisible : ") + text.left(80);
            continue;
        }
        out.punches.push_back(BioPunch{m.captured(1), at});
    }
    return out;
}

// The company's employees by their terminal user number.
QCoro::Task<std::map<QString, EmployerCopy>> bioEmployees(docdb::Database db, QString entrepriseId, std::set<QString> users) {
    std::map<QString, EmployerCopy> out;
    // One query for each distinct user number. A number with no employee in this company gets no
    // key in the result, which is how bioServe tells unknown users.
    for (const QString& user : users) {
        auto finding = db.collection(BioEK::collection).whereEqualTo(BioEK::biometricUserId, user).get();
        const docdb::QuerySnapshot found = co_await finding;
        for (const docdb::DocumentSnapshot& d : found.docs()) {
            EmployerCopy e{d.id(), d.data()};
            // The query is on the user number alone, and another company may use the same number
            // for someone else. The first employee of the right company is taken.
            if (e.entrepriseId().value_or(QString()) != entrepriseId) continue;
            out.emplace(user, std::move(e));
            break;
        }
    }
    co_return out;
}

// The same terminal, user and second always give the same id, which is how a punch sent again is
// recognised. The user number can be any run of non-blank characters, so it is encoded to keep a
// slash from splitting the document path: terminal D1 and user a/7 at 2024-03-05 08:01:22 give
// D1_a%2F7_20240305080122.
QString bioPunchId(const QString& device, const QString& user, const QDateTime& at) {
    return device + QLatin1Char('_') + QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char('_') +
           at.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// One entry per terminal, employee and day, so punches of one day on two terminals go to two
// entries.
QString bioEntryId(const QString& device, const QString& employer, const QDateTime& day) {
    return QStringLiteral("bio_") + device + QLatin1Char('_') + employer + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd"));
}

// Every punch's user must be a key of employees: bioFileIn looks it up with at(), which throws
// otherwise and fails the whole push.
struct BioFiling {
    BioDevice device;
    std::vector<BioPunch> punches;  // of known employees
    std::map<QString, EmployerCopy> employees;
    QString error;
    QDateTime now;
};

// One transaction for the whole push: punches already filed are skipped, so a batch sent again
// (or two pushes of it at once) changes nothing and counts nothing.
QCoro::Task<void> bioFileIn(docdb::Transaction& tx, docdb::Database db, BioFiling f) {
    const QString devicePath = db.collection(BioDK::collection).doc(f.device.id).path();
    // The terminal is read again inside the transaction so that the punch count is added to its
    // current value, not to the one seen when it was authenticated.
    auto readingDevice = tx.get(devicePath);
    const docdb::DocumentSnapshot device = co_await readingDevice;
    const Map deviceData = device.exists() ? device.data() : f.device.data;

    struct Day {
        EmployerCopy employee;
        QDateTime day;
        std::vector<QDateTime> times;
    };
    std::map<QString, Day> days;  // by entry id
    std::set<QString> seen;
    std::vector<std::pair<QString, QString>> freshPunches;  // the punch's path, its entry's id
    for (const BioPunch& p : f.punches) {
        const QString punchPath = db.collection(BioDK::punchesCollection).doc(bioPunchId(f.device.id, p.user, p.at)).path();
        // Catches a line repeated within one push, whose punch record is not written yet and so
        // would not be found by the read below.
        if (!seen.insert(punchPath).second) continue;
        auto readingPunch = tx.get(punchPath);
        const docdb::DocumentSnapshot filed = co_await readingPunch;
        if (filed.exists()) continue;
        const EmployerCopy& e = f.employees.at(p.user);
        const QDateTime day = HrDays::dayStart(p.at);
        const QString entryId = bioEntryId(f.device.id, e.id, day);
        auto [it, added] = days.try_emplace(entryId, Day{e, day, {}});
        it->second.times.push_back(p.at);
        freshPunches.emplace_back(punchPath, entryId);
    }
    // Every read before the first write, as a transaction has it.
    std::map<QString, docdb::DocumentSnapshot> storedEntries;
    for (const auto& [entryId, d] : days) {
        auto readingEntry = tx.get(db.collection(BioPK::collection).doc(entryId).path());
        docdb::DocumentSnapshot entry = co_await readingEntry;
        storedEntries.emplace(entryId, std::move(entry));
    }
    for (const auto& [punchPath, entryId] : freshPunches)
        tx.set(punchPath, Map{{BioDK::punchPointageId, entryId}, {BioDK::entrepriseId, f.device.data.value(BioDK::entrepriseId)},
                              {BioDK::createdAt, Value(f.now)}});
    const qint64 fresh = qint64(freshPunches.size());
    const QString deviceNom = records::textForm(deviceData.value(BioDK::nom)).value_or(QString());
    for (auto& [entryId, d] : days) {
        const QString entryPath = db.collection(BioPK::collection).doc(entryId).path();
        const docdb::DocumentSnapshot& stored = storedEntries.at(entryId);
        // An entry keeps only the earliest and latest time of the day. Stored 08:00 and 12:00 with
        // a new punch at 17:30 become 08:00 to 17:30; a single punch gives an arrival and no
        // departure. A Day is created together with its first time, so front() has an element.
        std::vector<QDateTime> times = d.times;
        Pointage p;
        if (stored.exists()) {
            try {
                p = Pointage::fromJson(entryId, stored.data());
            } catch (const std::exception&) {
                p = Pointage();
            }
            if (p.entree) times.push_back(*p.entree);
            if (p.sortie) times.push_back(*p.sortie);
        }
        std::sort(times.begin(), times.end());
        const std::optional<QDateTime> entree = times.front();
        const std::optional<QDateTime> sortie = times.size() >= 2 ? std::optional<QDateTime>(times.back()) : std::nullopt;
        // A punch between the stored times, say 12:00 within 08:00 to 17:30, changes neither end.
        // The entry is then left unwritten and keeps its validation.
        if (stored.exists() && p.entree == entree && p.sortie == sortie) continue;
        // These fields are set only when the entry is first made; a later push brings just the
        // times and the reset validation.
        if (!stored.exists()) {
            p.id = entryId;
            p.employerId = d.employee.id;
            p.entrepriseId = f.device.data.value(BioDK::entrepriseId).toString();
            p.dateOnly = d.day;
            p.source = SourcePointage::biometrie;
            p.employer = d.employee.shortCopy();
            p.boutiqueId = d.employee.boutiqueId();
            p.deviceId = f.device.id;
            p.deviceNom = deviceNom.isEmpty() ? std::nullopt : std::optional<QString>(deviceNom);
        }
        p.entree = entree;
        p.sortie = sortie;
        // Hours a manager has not seen are not validated: changed times wait for him again.
        p.valide = false;
        Map data = p.toJson();
        if (!stored.exists()) data.insert(BioPK::createdAt, Value(f.now));
        tx.set(entryPath, data);
    }
    // Runs for every push, even one with nothing fresh: the sync time moves on, the count grows by
    // the new punches (40 stored and 3 new give 43), and a push without an error clears the last
    // one.
    const qint64 before = records::wholeNumber(deviceData.value(BioDK::punchesRecus));
    tx.update(devicePath, Map{{BioDK::derniereSync, Value(f.now)},
                              {BioDK::punchesRecus, before + fresh},
                              {BioDK::derniereErreur, f.error.isEmpty() ? Value() : Value(f.error)}});
}

QCoro::Task<HttpResponse> bioServe(std::shared_ptr<BackendContext> ctx, HttpRequest req) {
    const QString rest = HttpListener::argumentOf(QStringLiteral("/biometricClock/<path>"), req.path);
    const QStringList parts = rest.split(QLatin1Char('/'));
    // The path must be the secret, "iclock" and the action. A wrong shape is answered 404 before
    // the database is touched.
    if (parts.size() != 3 || parts.at(1) != QLatin1String("iclock")) co_return bioText(404, "Not Found");
    const QString action = parts.at(2);
    const bool cdata = action == QLatin1String("cdata");
    if (!cdata && action != QLatin1String("getrequest")) co_return bioText(404, "Not Found");
    const QUrlQuery query(req.query);
    const QString serial = query.queryItemValue(QStringLiteral("SN"), QUrl::FullyDecoded);
    const QString secret = QUrl::fromPercentEncoding(parts.at(0).toLatin1());
    docdb::Database db = ctx->db();
    auto checking = bioAuthenticate(db, secret, serial);
    const std::optional<BioDevice> device = co_await checking;
    if (!device) co_return bioText(401, "Unauthorized");
    // A getrequest is answered only after authentication, with a bare OK that carries no command.
    if (!cdata) co_return bioText(200, "OK");
    if (req.method == "GET") {
        // The options the terminal runs with; every stamp it has sent is echoed, others start over.
        QByteArray options = "GET OPTION FROM: " + serial.toUtf8() + "\n";
        for (const char* stamp : {"ATTLOGStamp", "OPERLOGStamp", "ATTPHOTOStamp"}) {
            const QString asked = query.queryItemValue(QString::fromLatin1(stamp));
            options += QByteArray(stamp) + "=" + (asked.isEmpty() ? QByteArray("None") : asked.toUtf8()) + "\n";
        }
        options += "ErrorDelay=30\nDelay=10\nTransTimes=00:00;14:05\nTransInterval=1\nTransFlag=TransData AttLog\n"
                   "TimeZone=0\nRealtime=1\nEncrypt=None\n";
        co_return bioText(200, options);
    }
    // Only the attendance log is filed; the other tables a terminal sends are taken and dropped.
    if (query.queryItemValue(QStringLiteral("table")) != QLatin1String("ATTLOG")) co_return bioText(200, "OK");
    BioParsed parsed = bioParse(req.body);
    // A set, so that 300 lines from 20 people cost 20 employee lookups.
    std::set<QString> users;
    for (const BioPunch& p : parsed.punches) users.insert(p.user);
    const QString entreprise = device->data.value(BioDK::entrepriseId).toString();
    auto looking = bioEmployees(db, entreprise, users);
    const std::map<QString, EmployerCopy> employees = co_await looking;
    BioFiling filing;
    filing.device = *device;
    filing.employees = employees;
    filing.now = ctx->clock().now();
    // The terminal's record holds one message: an unreadable line comes before an unknown user,
    // and only the first unknown user is named. An unknown user's punch leaves no record, so the
    // same line sent again once an employee has that number is filed then.
    filing.error = parsed.error;
    for (const BioPunch& p : parsed.punches) {
        if (employees.count(p.user)) {
            filing.punches.push_back(p);
        } else if (filing.error.isEmpty()) {
            filing.error = QStringLiteral("Utilisateur terminal inconnu : ") + p.user;
        }
    }
    // The data is captured by value and copied again into bioFileIn's parameters, so it outlives
    // each suspension and every run starts from the same unchanged filing.
    std::function<QCoro::Task<void>(docdb::Transaction&)> run = [db, filing](docdb::Transaction& tx) {
        return bioFileIn(tx, db, filing);
    };
    auto filingTask = db.runTransaction(std::move(run));
    co_await filingTask;
    // OK is sent only once the transaction has finished; if it throws, bioRespond answers 500
    // instead.
    co_return bioText(200, "OK");
}

// The route handler does not await this task, so a failure has to become a reply here. The single
// call to reply after the try block serves both outcomes.
QCoro::Task<void> bioRespond(std::shared_ptr<BackendContext> ctx, HttpRequest req, HttpListener::Respond reply) {
    HttpResponse out;
    try {
        auto serving = bioServe(ctx, std::move(req));
        out = co_await serving;
    } catch (const std::exception& e) {
        qWarning("backend: a biometric push failed: %s", e.what());
        out = bioText(500, "ERROR");
    }
    reply(out);
}

}  // namespace

void registerBiometricClock(HttpListener& http, std::shared_ptr<BackendContext> ctx) {
    const QString pattern = QStringLiteral("/biometricClock/<path>");
    for (const QByteArray& method : {QByteArrayLiteral("GET"), QByteArrayLiteral("POST")})
        http.route(method, pattern, [ctx](HttpRequest r, HttpListener::Respond reply) { bioRespond(ctx, std::move(r), std::move(reply)); },
                   kBioMaxPushBytes);
}

QCoro::Task<ApiAnswer> biometricDeviceAddress(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::gererPointages);
    const bool allowed = co_await may;
    if (!allowed)
        co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("The caller may not manage the terminals."));
    const QString deviceId = records::textForm(request.value(BioDK::callableDeviceId)).value_or(QString()).trimmed();
    // The id becomes one segment of a document path, so a slash is refused.
    if (deviceId.isEmpty() || deviceId.contains(QLatin1Char('/')))
        co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("A terminal id is needed."));
    docdb::Database db = ctx->db();
    auto readingDevice = db.collection(BioDK::collection).doc(deviceId).get();
    const docdb::DocumentSnapshot device = co_await readingDevice;
    // A missing terminal and one of another company get the same answer, so the caller cannot
    // learn which ids exist elsewhere.
    if (!device.exists() || device.data().value(BioDK::entrepriseId).toString() != caller.entrepriseId)
        co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("No such terminal in the caller's enterprise."));
    QString base = ctx->settings().value(platform::Setting::biometricPublicBase).trimmed();
    if (base.isEmpty()) base = ctx->settings().value(platform::Setting::serverPublicUrl).trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // Without a public base the call ends here, before any secret is made or stored.
    if (base.isEmpty()) co_return callableResult(Map{{BioDK::callableUrl, QString()}});
    const docdb::DocumentReference ref = db.collection(BioDK::secretsCollection).doc(deviceId);
    auto readingSecret = ref.get();
    const docdb::DocumentSnapshot kept = co_await readingSecret;
    QString secret = kept.exists() ? kept.data().value(BioDK::secret).toString() : QString();
    // A well-formed stored secret is returned as it is, so asking again gives the same address and
    // a terminal already set up keeps working.
    if (!bioLooksLikeSecret(secret)) {
        const QString made = bioNewSecret();
        const Map data{{BioDK::secret, made}, {BioDK::secretEntrepriseId, caller.entrepriseId}};
        bool raced = false;
        if (kept.exists()) {
            // A stored secret of the wrong form is replaced.
            auto replacing = ref.set(data);
            co_await replacing;
        } else {
            try {
                auto creating = ref.create(data);
                co_await creating;
            } catch (const docdb::Error&) {
                raced = true;  // a first ask at the same time made it: that one holds
            }
        }
        secret = made;
        // The stored secret replaces the one made here, which was never saved. Any store error
        // leads to this second read, so its result is checked too and a 503 is answered if it
        // holds no usable secret.
        if (raced) {
            auto again = ref.get();
            const docdb::DocumentSnapshot now = co_await again;
            secret = now.data().value(BioDK::secret).toString();
            if (!bioLooksLikeSecret(secret))
                co_return callableError(503, QStringLiteral("unavailable"), QStringLiteral("The terminal's secret is being made."));
        }
    }
    co_return callableResult(Map{{BioDK::callableUrl, base + BioDK::clockPath + secret}});
}

}  // namespace backend
