/*
 * Turns orders into kitchen tickets and applies the status changes, dismissals and clearing made
 * on them. A change takes the list from readState, edits it and hands it to writeState, then
 * starts the matching database writes. The changes made by users first pass mayManageTickets and
 * stop when the file gives no state, whereas syncFromCommande then starts from emptyState.
 * Questions about tickets are answered from the file, read again at each call.
 */
#include "restaurant/kitchen_display_service.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "restaurant/kitchen_display_state_keys.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "restaurant/kitchen_tickets.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace S = KitchenDisplayStateKeys;
namespace KT = KitchenTicketKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

KitchenDisplayService::KitchenDisplayService(platform::DorvikSharedStorage storage, docdb::Database db, WriteGuardService& guard,
                                             platform::Clock& clock, const SessionUserSource& session,
                                             platform::KeyValueStore& store)
    : storage_(std::move(storage)), db_(std::move(db)), guard_(guard), clock_(clock), session_(session), stations_(store) {}

// Folds every outcome other than an object into none. A caller that must tell a missing file from
// a damaged one needs readStateFile.
std::optional<Map> KitchenDisplayService::readState() const {
    platform::SharedJsonRead read = readStateFile();
    if (read.state != platform::SharedJsonRead::State::object) return std::nullopt;
    return std::move(read.object);
}

platform::SharedJsonRead KitchenDisplayService::readStateFile() const {
    try {
        return storage_.readJson(S::file);
    } catch (const std::exception&) {
        // No shared folder: nothing can be read, which is not the same as no tickets.
        return platform::SharedJsonRead{platform::SharedJsonRead::State::unreadable, {}, {}};
    }
}

// Has neither time nor version, because writeState adds both to whatever state it is given.
Map KitchenDisplayService::emptyState(const Boutique& shop) const {
    return Map{{S::boutiqueNom, shop.nom}, {S::boutiqueLogo, shop.logo}, {S::tickets, Array()}};
}

// Writes the list as given: onSnapshot and syncFromCommande prune it before the call, while the
// users' changes pass it on with just their own edit.
void KitchenDisplayService::writeState(Map state, Array tickets, const Boutique* shop) const {
    state.insert(S::updatedAt, clock_.nowMs());
    // Without a shop, the name and logo already in the state stay. The users' changes rely on
    // this, as they have no Boutique at hand.
    if (shop) {
        state.insert(S::boutiqueNom, shop->nom);
        state.insert(S::boutiqueLogo, shop->logo);
    }
    state.insert(S::tickets, std::move(tickets));
    // The version goes last, as every shared object is written.
    state.remove(platform::DorvikSharedStorage::schemaVersionKey);
    // A state read from the file may already carry a version, hence the removal before this
    // insert.
    state.insert(platform::DorvikSharedStorage::schemaVersionKey, platform::DorvikSharedStorage::kSchemaVersion);
    // The write runs in the background and its failure goes to the log handler, so callers move on
    // to their database writes without learning of it.
    runInBackground(storage_.write(S::file, QString::fromUtf8(docdb::json::write(Value(std::move(state))))),
                    logBackgroundFailure(QStringLiteral("kitchen display state")));
}

std::optional<docdb::DocumentReference> KitchenDisplayService::ticketDoc(const QString& id) const {
    // Ids come from the shared file too, which other programs write: one must name a ticket.
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) return std::nullopt;
    return db_.collection(KT::collection).doc(id);
}

// The ticket is taken by value: updatedAt goes into the database's copy, and the one placed in the
// file does not get it.
void KitchenDisplayService::pushTicket(Map ticket) const {
    const auto doc = ticketDoc(KitchenTickets::idOf(Value(ticket)));
    if (!doc) return;
    ticket.insert(KT::updatedAt, clock_.nowMs());
    guardedSet(guard_, *doc, ticket);
}

// An id that names no document is passed over silently, so callers need not check it first.
void KitchenDisplayService::deleteTicket(const QString& id) const {
    if (const auto doc = ticketDoc(id)) guardedDelete(guard_, *doc);
}

// Takes the order's own tickets out of the list, rebuilds them from the present lines, writes the
// file, then pushes the changed tickets and deletes those no longer produced.
void KitchenDisplayService::syncFromCommande(const Boutique& shop, const Commande& commande) {
    if (!shop.isHospitality()) return;
    const Array lines = KitchenTickets::kitchenLines(commande.lignes, stations_);
    // An order whose kitchen lines were all removed keeps the tickets it has.
    if (lines.empty()) return;
    // The order number stands in for a missing id. With neither, no ticket could be tied to the
    // order, so nothing is written.
    const QString key = commande.id.isEmpty() ? commande.numeroCommande : commande.id;
    if (key.isEmpty()) return;
    const Map state = readState().value_or(emptyState(shop));

    // The map sorts the courses by number and keeps the lines' order within each. Lines a, b, c of
    // courses 2, 1, 2 give course 1 with b, then course 2 with a and c.
    std::map<qint64, Array> courses;
    for (const Value& line : lines) courses[line.toMap().value(KT::Line::course).toInt()].push_back(line);

    // The order's tickets leave the list; each remembers where it stood.
    struct Existing {
        Map ticket;
        qsizetype position = 0;
    };
    QHash<QString, Existing> existing;
    QStringList existingIds;
    Array tickets;
    const Array before = KitchenTickets::ticketsOf(state);
    // The position is the index in the full list, other orders' tickets included, so that an
    // unchanged ticket can go back to its place.
    for (qsizetype i = 0; i < qsizetype(before.size()); ++i) {
        const Value& t = before[size_t(i)];
        const QString id = KitchenTickets::idOf(t);
        if (!KitchenTickets::belongsTo(id, key)) {
            tickets.push_back(t);
            continue;
        }
        // For a repeated id the first entry counts. The later ones go into neither list and so
        // disappear at the next write.
        if (existing.contains(id)) continue;
        existing.insert(id, Existing{t.isMap() ? t.toMap() : Map(), i});
        existingIds << id;
    }

    const KitchenTickets::OrderFacts facts = KitchenTickets::factsOf(commande);
    QSet<QString> produced;
    std::vector<Map> toPush;
    const auto upsert = [&](const QString& id, const Value& course, const Array& ticketLines) {
        produced.insert(id);
        const auto found = existing.constFind(id);
        const bool known = found != existing.constEnd();
        // Only the lines are compared, as JSON text. When they are equal the stored ticket goes
        // back untouched, with its status and its other fields, and is not pushed.
        if (known && docdb::json::write(found->ticket.value(KT::lines)) == docdb::json::write(Value(ticketLines))) {
            // The list may now be shorter than the old position, hence the clamp. From A, X, B
            // with X the order's ticket, the rest is A, B and X returns to index 1; an old
            // position of 3 in a list of one entry becomes 1, its end.
            const qsizetype at = std::clamp<qsizetype>(found->position, 0, qsizetype(tickets.size()));
            tickets.insert(tickets.begin() + at, Value(found->ticket));
            return;
        }
        // A ticket seen for the first time starts pending; a known one carries its status over.
        QString status = known ? KitchenTickets::statusOf(Value(found->ticket)) : KT::Status::pending;
        // New lines make a finished order's ticket pending again; one being prepared stays so.
        if (status == KT::Status::done) status = KT::Status::pending;
        Map ticket{{KT::id, id},
                   {KT::boutiqueId, shop.id},
                   {KT::numero, facts.numero},
                   {KT::table, facts.table},
                   {KT::serveur, facts.serveur},
                   {KT::caissier, facts.caissier},
                   {KT::createdAt, facts.createdAt},
                   {KT::status, status}};
        // Copied only when the stored ticket has it, so a ticket whose status was never changed
        // does not gain an empty one.
        if (known && found->ticket.contains(KT::statusUpdatedAt))
            ticket.insert(KT::statusUpdatedAt, found->ticket.value(KT::statusUpdatedAt));
        ticket.insert(KT::course, course);
        ticket.insert(KT::lines, ticketLines);
        // New and changed tickets go to the front. As courses are handled in ascending order, new
        // tickets for courses 1 and 2 are handed to prune with 2 ahead of 1.
        tickets.insert(tickets.begin(), Value(ticket));
        toPush.push_back(std::move(ticket));
    };
    // With a single course the ticket's id is the bare key and its course is null, even when that
    // course is number 3.
    if (courses.size() <= 1) {
        upsert(key, Value(), lines);
    } else {
        // Each course gets its own id from the key, the suffix and the number. Going from one
        // course to two therefore produces two new ids, and the ticket under the bare key is
        // deleted below.
        for (const auto& [course, group] : courses) upsert(key + KT::courseSuffix + QString::number(course), Value(course), group);
    }

    // The file is written even when no ticket changed, which renews its time and the shop's name
    // and logo.
    writeState(state, KitchenTickets::prune(std::move(tickets), clock_.nowMs()), &shop);
    for (Map& t : toPush) pushTicket(std::move(t));
    // The order moved between one ticket and tickets per course, or lost a course.
    for (const QString& id : existingIds)
        if (!produced.contains(id)) deleteTicket(id);
}

std::vector<Map> KitchenDisplayService::ticketsForCommande(const QString& commandeId) const {
    // An empty id is refused before matching, as it identifies no order.
    if (commandeId.isEmpty()) return {};
    const std::optional<Map> state = readState();
    return state ? KitchenTickets::forOrder(*state, commandeId) : std::vector<Map>{};
}

std::optional<QString> KitchenDisplayService::statusForCommande(const QString& commandeId) const {
    return KitchenTickets::orderStatus(ticketsForCommande(commandeId));
}

std::optional<Boutique> KitchenDisplayService::currentAuthBoutique() const {
    try {
        // The session's shop is a raw map. Its id is required, while a null name, company or
        // currency is filled in before parsing. Anything thrown on the way counts as having no
        // shop.
        const std::optional<Utilisateur> user = session_.user();
        if (!user) return std::nullopt;
        Map shop = user->boutique;
        const QString id = records::textForm(shop.value(BoutiqueKeys::id)).value_or(QString());
        if (id.isEmpty()) return std::nullopt;
        if (shop.value(BoutiqueKeys::nom).isNull()) shop.insert(BoutiqueKeys::nom, QString());
        if (shop.value(BoutiqueKeys::entreprise).isNull())
            shop.insert(BoutiqueKeys::entreprise, Map{{BoutiqueKeys::id, QString()}, {BoutiqueKeys::nom, QString()}});
        if (shop.value(BoutiqueKeys::devise).isNull()) shop.insert(BoutiqueKeys::devise, QStringLiteral("GNF"));
        return Boutique::fromJson(id, shop);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// User and roles are asked from the session at each call, so a change of either counts from the
// next action.
bool KitchenDisplayService::mayManageTickets() const {
    const std::optional<Utilisateur> user = session_.user();
    return user && user->can(UserAction::gererTicketsCuisine, session_.roles());
}

void KitchenDisplayService::updateTicketStatus(const QString& ticketId, const QString& status) {
    if (!mayManageTickets()) return;
    const std::optional<Map> state = readState();
    if (!state) return;
    // One time serves both the file and the document, so the two copies agree on when the status
    // changed.
    const qint64 now = clock_.nowMs();
    Array tickets = KitchenTickets::ticketsOf(*state);
    // The status is changed in place and the search stops at the first match, so the ticket keeps
    // its position.
    for (Value& t : tickets) {
        if (!t.isMap() || KitchenTickets::idOf(t) != ticketId) continue;
        t.mapRef().insert(KT::status, status);
        t.mapRef().insert(KT::statusUpdatedAt, now);
        break;
    }
    // Reached even when no ticket matched; the list is then written back as it was, with a new
    // time.
    writeState(*state, std::move(tickets), nullptr);
    // Merged whether or not this device holds the ticket: another till may.
    if (const auto doc = ticketDoc(ticketId))
        guardedSet(guard_, *doc, Map{{KT::status, status}, {KT::statusUpdatedAt, now}, {KT::updatedAt, now}}, docdb::SetOptions{true, {}});
}

void KitchenDisplayService::dismissTicket(const QString& ticketId) {
    if (!mayManageTickets()) return;
    const std::optional<Map> state = readState();
    if (!state) return;
    Array kept;
    // Every entry with this id is left out, not just the first, and the document is deleted even
    // if the file did not list it.
    for (const Value& t : KitchenTickets::ticketsOf(*state))
        if (KitchenTickets::idOf(t) != ticketId) kept.push_back(t);
    writeState(*state, std::move(kept), nullptr);
    deleteTicket(ticketId);
}

void KitchenDisplayService::clearDoneTickets() {
    if (!mayManageTickets()) return;
    const std::optional<Map> state = readState();
    if (!state) return;
    const Array tickets = KitchenTickets::ticketsOf(*state);
    // The ids are collected first and the list is then filtered by id. If an id appears twice,
    // once done and once pending, both entries go, because they share one document.
    QStringList done;
    for (const Value& t : tickets) {
        // Here a ticket without status is not done.
        const QString id = KitchenTickets::idOf(t);
        // A done ticket with an empty id stays in the list, since there is no document to delete
        // for it.
        if (!id.isEmpty() && t.toMap().value(KT::status) == Value(KT::Status::done)) done << id;
    }
    Array kept;
    for (const Value& t : tickets)
        if (!done.contains(KitchenTickets::idOf(t))) kept.push_back(t);
    writeState(*state, std::move(kept), nullptr);
    for (const QString& id : done) deleteTicket(id);
}

std::vector<Map> KitchenDisplayService::readyTicketsSince(qint64 ms) const {
    const std::optional<Map> state = readState();
    return state ? KitchenTickets::readySince(*state, ms) : std::vector<Map>{};
}
