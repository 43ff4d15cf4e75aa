/*
 * Switches an enterprise's modules on or off from a command line. parse() turns the words into a
 * Command, and execute() runs apply() to its end and prints the result. apply() finds the
 * enterprise, reads its shops and users, collects a patch for each document whose copy differs,
 * and only then writes. Because patches hold nothing but differences, running a command again
 * writes what is still missing or nothing at all. Refusals travel as dorvik::Error, whose key and
 * detail errorText() turns into the operator's text.
 */
#include "backend/enterprise_modules.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/phone_number.h"
#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/entreprise_keys.h"
#include "session/utilisateur_keys.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

#include <map>
#include <optional>

namespace backend::EnterpriseModules {

namespace {
namespace EK = EntrepriseKeys;
namespace UK = UtilisateurKeys;

// Being noreturn, it lets callers use a pointer or value right after the check that refuses its
// absence. errorText() puts the detail into the text as "value".
[[noreturn]] void refuse(const char* code, const char* key, const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(code), QString::fromLatin1(key), detail);
}

QString moduleNames() {
    QStringList names;
    for (const Module& m : modules()) names << m.name;
    return names.join(QStringLiteral(", "));
}

// Accepts the short name or the stored key in any letter case, so "RH" and "module_rh" give the
// same entry. The pointer leads into the static table and stays valid; null means no such module.
const Module* moduleNamed(QString word) {
    word = word.trimmed().toLower();
    for (const Module& m : modules())
        if (word == m.name || word == m.key) return &m;
    return nullptr;
}

bool on(const docdb::Map& map, const QString& key) { return records::parseSwitch(map.value(key)); }

// The fields of a copy that differ from the switches, under prefix ("" for the enterprise).
docdb::Map patchFor(const docdb::Map& copy, const QString& prefix, const std::vector<Switch>& switches) {
    // With module_rh already true and module_immo true, the switches +rh and -immo give a patch of
    // module_immo alone. An empty patch tells apply() that the document needs no write.
    docdb::Map patch;
    for (const Switch& s : switches)
        if (copy.value(s.key) != docdb::Value(s.on)) patch.insert(prefix + s.key, s.on);
    return patch;
}

// A missing field and one that isn't a map both give none, so apply() passes over a record without
// a usable copy.
std::optional<docdb::Map> mapAt(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (!v.isMap()) return std::nullopt;
    return v.toMap();
}

// Empty when there is no map or its id has no text form, which then matches no enterprise found.
QString idOf(const std::optional<docdb::Map>& map) {
    return map ? records::textForm(map->value(EK::id)).value_or(QString()) : QString();
}

struct Found {
    QString id;
    docdb::Map data;
};

// The enterprise named by its id, else by the telephone it was registered with, in any of the
// forms records held it ("+224 620…", "224620…" and "620…" name the same number).
QCoro::Task<Found> findEnterprise(docdb::Database db, QString target) {
    target = target.trimmed();
    if (target.isEmpty()) refuse(dorvik::Code::NotFound, "modules_command_unknown_entreprise", target);
    // An id never holds a "/": the word would name another path.
    if (!target.contains(QLatin1Char('/'))) {
        const docdb::DocumentSnapshot doc = co_await db.collection(EK::collection).doc(target).get();
        if (doc.exists()) co_return Found{doc.id(), doc.data()};
    }
    // Reached when no document has the target as its id, so an id wins over an equal telephone.
    const QStringList phones = PhoneNumbers::storedForms(target);
    // Keyed by document id: an enterprise matched under two forms of the number counts once and
    // isn't taken for several.
    std::map<QString, docdb::Map> found;
    for (const QString& phone : phones) {
        const docdb::QuerySnapshot snap = co_await db.collection(EK::collection).whereEqualTo(EK::telephone, phone).get();
        for (const docdb::DocumentSnapshot& doc : snap.docs()) found.emplace(doc.id(), doc.data());
    }
    if (found.empty()) refuse(dorvik::Code::NotFound, "modules_command_unknown_entreprise", target);
    // Picking one would be a guess, so the detail lists each id with its name and the operator can
    // repeat the command with an id.
    if (found.size() > 1) {
        QStringList ids;
        for (const auto& [id, data] : found) ids << id + QStringLiteral(" (") + data.value(EK::nom).toString() + QLatin1Char(')');
        refuse(dorvik::Code::FailedPrecondition, "modules_command_several_entreprises", target + QStringLiteral(" : ") + ids.join(QStringLiteral(", ")));
    }
    co_return Found{found.begin()->first, found.begin()->second};
}

// An update waiting to be sent. apply() gathers them all before the first commit, so a failed read
// leaves nothing written.
struct Write {
    docdb::DocumentReference ref;
    docdb::Map patch;
};
}  // namespace

// The one list that parse(), apply() and report() go through, in display order. Names must be
// lower case, since moduleNamed() lowers the operator's word before comparing.
const std::vector<Module>& modules() {
    static const std::vector<Module> table = {
        {QStringLiteral("rh"), EK::moduleRh, QStringLiteral("hr_module")},
        {QStringLiteral("immo"), EK::moduleImmo, QStringLiteral("immo")},
        {QStringLiteral("camions"), EK::moduleCamions, QStringLiteral("camions_module")},
        {QStringLiteral("reseau"), EK::moduleReseau, QStringLiteral("modules_command_reseau")},
        {QStringLiteral("vitrine"), EK::moduleVitrine, QStringLiteral("ma_vitrine_hub_title")},
        {QStringLiteral("product_ai"), EK::moduleProductAi, QStringLiteral("modules_command_product_ai")},
    };
    return table;
}

Command parse(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first().trimmed().isEmpty())
        refuse(dorvik::Code::InvalidArgument, "modules_command_usage", moduleNames());
    Command c;
    c.target = arguments.first().trimmed();
    // With the target alone this loop has nothing to do, and the empty switches make apply() list
    // without writing.
    for (const QString& word : arguments.mid(1)) {
        // An empty word gets a null character, which is neither sign, and is refused below.
        const QChar sign = word.isEmpty() ? QChar() : word.front();
        if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
            refuse(dorvik::Code::InvalidArgument, "modules_command_unsigned", word);
        const Module* m = moduleNamed(word.mid(1));
        if (!m) refuse(dorvik::Code::InvalidArgument, "modules_command_unknown_module", word.mid(1));
        const bool wanted = sign == QLatin1Char('+');
        // Keeps one switch per key: "+rh +module_rh" adds a single entry, while "+rh -rh" is
        // refused as a contradiction.
        bool seen = false;
        for (const Switch& s : c.switches) {
            if (s.key != m->key) continue;
            if (s.on != wanted) refuse(dorvik::Code::InvalidArgument, "modules_command_contradiction", m->name);
            seen = true;
        }
        if (!seen) c.switches.push_back(Switch{m->key, wanted});
    }
    return c;
}

std::optional<Command> parse(const QStringList& arguments, QTextStream& err) {
    try {
        return parse(arguments);
    } catch (const std::exception& e) {
        err << errorText(e) << Qt::endl;
        return std::nullopt;
    }
}

// Command and database come by value because the coroutine needs them after each co_await, when a
// caller's own object might be gone.
QCoro::Task<Outcome> apply(docdb::Database db, Command command) {
    const Found e = co_await findEnterprise(db, command.target);
    Outcome out;
    out.entrepriseId = e.id;
    out.nom = e.data.value(EK::nom).toString();
    out.listed = command.switches.empty();

    std::vector<Write> copies;
    QStringList shopIds;
    if (!command.switches.empty()) {
        const docdb::QuerySnapshot shops =
            co_await db.collection(BoutiqueKeys::collection).whereEqualTo(records::entrepriseIdPath, e.id).get();
        for (const docdb::DocumentSnapshot& shop : shops.docs()) {
            // Noted even for a shop that needs no patch, since its users are looked up by this id
            // below.
            shopIds << shop.id();
            const auto copy = mapAt(shop.data(), BoutiqueKeys::entreprise);
            const docdb::Map patch = copy ? patchFor(*copy, BoutiqueKeys::entreprise + QLatin1Char('.'), command.switches) : docdb::Map();
            if (!patch.isEmpty()) copies.push_back(Write{db.doc(shop.path()), patch});
        }
        out.shopsWritten = int(copies.size());

        // The users who hold the enterprise, and those bound to one of its shops.
        std::map<QString, docdb::DocumentSnapshot> users;
        // The map merges users found by both queries; otherwise one user could be written and
        // counted twice.
        const docdb::QuerySnapshot owned = co_await db.collection(UK::collection).whereEqualTo(records::entrepriseIdPath, e.id).get();
        for (const docdb::DocumentSnapshot& u : owned.docs()) users.emplace(u.id(), u);
        for (const QString& shopId : shopIds) {
            const docdb::QuerySnapshot bound = co_await db.collection(UK::collection).whereEqualTo(UK::boutiqueId, shopId).get();
            for (const docdb::DocumentSnapshot& u : bound.docs()) users.emplace(u.id(), u);
        }
        for (const auto& [id, u] : users) {
            docdb::Map patch;
            const auto own = mapAt(u.data(), UK::entreprise);
            // A user found through a shop may hold another enterprise, so the id is compared
            // before the switches are applied to the copy.
            if (own && idOf(own) == e.id) patch = patchFor(*own, UK::entreprise + QLatin1Char('.'), command.switches);
            // The shop embedded in the user carries an enterprise copy of its own, one level
            // deeper. Its fields join the same patch, so a user takes one write however many
            // copies differ.
            const auto shop = mapAt(u.data(), UK::boutique);
            const auto shopCopy = shop ? mapAt(*shop, BoutiqueKeys::entreprise) : std::nullopt;
            if (shopCopy && idOf(shopCopy) == e.id)
                for (const auto& [k, v] : patchFor(*shopCopy, UK::boutique + QLatin1Char('.') + BoutiqueKeys::entreprise + QLatin1Char('.'),
                                                   command.switches))
                    patch.insert(k, v);
            if (patch.isEmpty()) continue;
            copies.push_back(Write{db.doc(u.path()), patch});
            ++out.usersWritten;
        }
    }
    const docdb::Map own = patchFor(e.data, QString(), command.switches);
    // The enterprise last: past one batch's size, an interrupted run leaves copies ahead of it,
    // which the same command run again completes.
    if (!own.isEmpty()) copies.push_back(Write{db.collection(EK::collection).doc(e.id), own});
    // Each batch is awaited before the next, which keeps the enterprise in the last one. If the
    // limit were 4, ten writes would go as 4, 4 and 2.
    for (size_t from = 0; from < copies.size(); from += docdb::WriteBatch::kMaxWrites) {
        docdb::WriteBatch batch = db.batch();
        for (size_t i = from; i < std::min(copies.size(), from + docdb::WriteBatch::kMaxWrites); ++i)
            batch.update(copies[i].ref, copies[i].patch);
        co_await batch.commit();
    }
    out.written = !copies.empty();

    // The state is worked out from the document read at the start with the switches laid over it;
    // nothing is read again after the commit.
    docdb::Map now = e.data;
    for (const Switch& s : command.switches) now.insert(s.key, s.on);
    for (const Module& m : modules()) out.state.push_back(Switch{m.key, on(now, m.key)});
    co_return out;
}

QString report(const Outcome& o) {
    QStringList lines;
    lines << AppTranslations::trParams(QStringLiteral("modules_command_entreprise"), {{QStringLiteral("name"), o.nom}, {QStringLiteral("id"), o.entrepriseId}});
    for (const Module& m : modules()) {
        // A module missing from the outcome's state is shown as off.
        bool state = false;
        for (const Switch& s : o.state)
            if (s.key == m.key) state = s.on;
        // Negative widths pad on the right, so names fill 11 columns and the state 8; a longer
        // name would push its line out of step.
        lines << QStringLiteral("  %1 %2 %3")
                     .arg(m.name, -11)
                     .arg(AppTranslations::tr(state ? QStringLiteral("modules_command_on") : QStringLiteral("modules_command_off")), -8)
                     .arg(AppTranslations::tr(m.labelKey));
    }
    // A plain listing prints neither closing line; "unchanged" is kept for switches that were
    // given but already in place.
    if (o.written)
        lines << AppTranslations::trParams(QStringLiteral("modules_command_written"),
                                           {{QStringLiteral("shops"), CountText::tr(QStringLiteral("modules_command_shops"), o.shopsWritten)},
                                            {QStringLiteral("users"), CountText::tr(QStringLiteral("modules_command_users"), o.usersWritten)}});
    else if (!o.listed) lines << AppTranslations::tr(QStringLiteral("modules_command_unchanged"));
    return lines.join(QLatin1Char('\n'));
}

QString errorText(const std::exception& error) {
    // An error whose key has no text in the fallback locale takes the general message with what(),
    // so the operator doesn't get a bare key.
    if (const auto* e = dynamic_cast<const dorvik::Error*>(&error); e && AppTranslations::contains(AppTranslations::fallbackLocale, e->translationKey()))
        return AppTranslations::trParams(e->translationKey(), {{QStringLiteral("value"), e->detail()}, {QStringLiteral("modules"), moduleNames()}});
    return AppTranslations::trParams(QStringLiteral("modules_command_failed"), {{QStringLiteral("value"), QString::fromUtf8(error.what())}});
}

namespace {
// Hands the result or the exception back through the pointers, which must stay valid until the
// task ends; execute() ensures this by waiting with both as locals.
QCoro::Task<bool> applyCatching(docdb::Database db, Command command, Outcome* out, std::exception_ptr* error) {
    try {
        *out = co_await apply(std::move(db), std::move(command));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
}  // namespace

int execute(docdb::Database db, const Command& command, QTextStream& out, QTextStream& err) {
    Outcome outcome;
    std::exception_ptr error;
    // waitFor never returns from a task that throws: the wrapper always ends.
    QCoro::waitFor(applyCatching(std::move(db), command, &outcome, &error));
    if (error) {
        // Rethrown to get at the exception's type, which errorText() needs to tell a dorvik::Error
        // from others.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            err << errorText(e) << Qt::endl;
        }
        return 1;
    }
    out << report(outcome) << Qt::endl;
    return 0;
}

}  // namespace backend::EnterpriseModules
