/*
 * Checks rights and names, then writes expense types to the database. add(), rename() and remove()
 * share one path: require() the right, build a batch, commit() it, with each refusal thrown as an
 * exception. defaultType() stands apart: it asks for no right and finds or creates the type of an
 * expense for which none was chosen. The methods are coroutines, so their exceptions reach the
 * caller when the task is awaited.
 */
#include "expenses/type_mouvement_cash_service.h"

#include "expenses/type_mouvement_cash_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

namespace TMK = TypeMouvementCashKeys;
using docdb::Map;

namespace {

[[noreturn]] void fail(const char* code, const QString& key, const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(code), key, detail);
}

// The detail names the field at fault; a name made only of spaces counts as empty.
void requireName(const QString& nom) {
    if (nom.trimmed().isEmpty()) fail(dorvik::Code::InvalidArgument, TypeMouvementCashErrors::nameRequired, TMK::nom);
}

}  // namespace

TypeMouvementCashService::TypeMouvementCashService(CashDevice device) : device_(std::move(device)) {}

bool TypeMouvementCashService::canAddOrRename() const {
    // Without a user callback, or with no user behind it, the answer is no right, and the
    // permissions aren't asked for.
    const auto user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::ajouterModifierTypeMouvementCash, device_.permissions());
}

bool TypeMouvementCashService::canDelete() const {
    const auto user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::supprimerTypeMouvementCash, device_.permissions());
}

// The throwing counterpart of the two tests above, run before anything is written; the error's
// detail is the name of the right that was lacking.
void TypeMouvementCashService::require(UserAction right) const {
    const auto user = device_.user ? device_.user() : std::nullopt;
    if (!user || !user->can(right, device_.permissions()))
        fail(dorvik::Code::PermissionDenied, TypeMouvementCashErrors::accessDenied, UserActions::name(right));
}

// The refusal comes back as a value; rethrowing its error lets callers treat it like any other
// exception.
QCoro::Task<void> TypeMouvementCashService::commit(docdb::WriteBatch batch, QString tag) const {
    if (const BatchRefusal refused = co_await commitBatchOfflineSafeRefusal(device_.guard, std::move(batch), tag))
        std::rethrow_exception(refused.error);
}

QCoro::Task<TypeMouvementCash> TypeMouvementCashService::add(Boutique shop, QString nom) const {
    require(UserAction::ajouterModifierTypeMouvementCash);
    requireName(nom);
    TypeMouvementCash type;
    type.nom = nom;
    type.boutique = shop.toJson();
    // The reference has its id before the write, so the returned type can carry it without a read
    // back.
    const docdb::DocumentReference ref = device_.db.collection(TMK::collection).doc();
    type.id = ref.id();
    docdb::WriteBatch batch = device_.db.batch();
    batch.set(ref, TypeMouvementCash::documentOf(type.nom, type.boutique));
    co_await commit(std::move(batch), TypeMouvementCashTags::create);
    co_return type;
}

QCoro::Task<void> TypeMouvementCashService::rename(TypeMouvementCash type, QString nom) const {
    require(UserAction::ajouterModifierTypeMouvementCash);
    requireName(nom);
    // Built only to derive the search terms as add() does. The update sends them with the name,
    // since otherwise a search would still go by the old one; the shop's copy isn't sent.
    const Map named = TypeMouvementCash::documentOf(nom, type.boutique);
    docdb::WriteBatch batch = device_.db.batch();
    batch.update(device_.db.collection(TMK::collection).doc(type.id),
                 Map{{TMK::nom, nom}, {TMK::searchTerme, named.value(TMK::searchTerme)}});
    co_await commit(std::move(batch), TypeMouvementCashTags::update);
}

QCoro::Task<void> TypeMouvementCashService::remove(TypeMouvementCash type) const {
    require(UserAction::supprimerTypeMouvementCash);
    docdb::WriteBatch batch = device_.db.batch();
    batch.remove(device_.db.collection(TMK::collection).doc(type.id));
    co_await commit(std::move(batch), TypeMouvementCashTags::remove);
}

// Looks for a readable type with the default name first, and otherwise writes one at the shop's
// fixed id and reads it back. For shop "s1" that document is "s1_autre".
QCoro::Task<TypeMouvementCash> TypeMouvementCashService::defaultType(Boutique shop) const {
    const auto unavailable = [&](const QString& why) {
        fail(dorvik::Code::Unavailable, TypeMouvementCashErrors::defaultUnavailable, shop.id + QStringLiteral(": ") + why);
    };
    // The shop id becomes part of a document id below, so an empty one or one with a slash is
    // turned away first. unavailable() throws, and from outside the try, so its error isn't caught
    // and wrapped again.
    if (shop.id.isEmpty() || shop.id.contains(QLatin1Char('/'))) unavailable(QStringLiteral("no shop id"));
    std::exception_ptr failure;
    try {
        const docdb::QuerySnapshot found = co_await getQueryOfflineSafe(device_.guard, TypeMouvementCash::getByNom(device_.db, shop.id));
        for (const auto& doc : found.docs()) {
            // The inner try passes over a single unreadable type and goes on to the next; when
            // none can be read, the default is written below.
            try {
                co_return TypeMouvementCash::fromJson(doc.id(), doc.data());
            } catch (const records::RecordError&) {
                // An unreadable one is no type to give an expense.
            }
        }
        const docdb::DocumentReference ref = device_.db.collection(TMK::collection).doc(TypeMouvementCash::defaultId(shop.id));
        docdb::WriteBatch batch = device_.db.batch();
        // The fixed id together with merge makes a repeat harmless to the document's other fields:
        // a second till writes the same document instead of adding another.
        batch.set(ref, TypeMouvementCash::documentOf(TMK::defaultNom, shop.toJson()), docdb::SetOptions{.merge = true});
        co_await commit(std::move(batch), TypeMouvementCashTags::defaultType);
        // The type returned is the one read back, so an expense embeds what the database holds and
        // not what was sent.
        const docdb::DocumentSnapshot written = co_await getDocOfflineSafe(device_.guard, ref);
        if (written.exists()) co_return TypeMouvementCash::fromJson(written.id(), written.data());
    } catch (const std::exception&) {
        // Whatever standard exception stopped the lookup, the write or the read back, the caller
        // gets one Unavailable error with its text as the detail.
        failure = std::current_exception();
    }
    unavailable(failure ? WriteGuardService::errorText(failure) : QStringLiteral("not read back"));
    co_return TypeMouvementCash{};  // not reached
}
