#include "hr/employer_service.h"

#include "hr/hr_commit.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "hr/contrat_employer_service.h"
#include "hr/employer_keys.h"
#include "hr/hr_rights.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"

#include <QSet>

namespace EmployerK = EmployerKeys;

namespace {

docdb::Array employerSearchTerms(const QString& nom) {
    docdb::Array out;
    for (const QString& t : SearchTerms::setSearchParam(nom)) out.push_back(docdb::Value(t));
    return out;
}

docdb::DocumentReference employerRef(const docdb::Database& db, const QString& id) {
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), records::ErrorKeys::invalidField,
                            QStringLiteral("an employee's id: \"%1\"").arg(id));
    return db.collection(EmployerK::collection).doc(id);
}

// Adds the query's documents not seen yet, each tested for the status once.
// The status alone, read without building the whole file.
bool employerStatusMatches(const docdb::DocumentSnapshot& d, std::optional<EmployerStatus> status) {
    return !status || Employer::matchesStatus(docdb::Map{{EmployerK::status, d.get(EmployerK::status)}}, status);
}

void employerCollect(const docdb::QuerySnapshot& snap, std::optional<EmployerStatus> status, QSet<QString>& seen,
                     std::vector<docdb::DocumentSnapshot>& out) {
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        if (seen.contains(d.id())) continue;
        seen.insert(d.id());
        if (employerStatusMatches(d, status)) out.push_back(d);
    }
}

}  // namespace

docdb::Map EmployerService::boutiqueCopy(const Boutique& boutique) {
    docdb::Map copy = boutique.toJson();
    copy.remove(EmployerK::djomyClientId);
    copy.remove(EmployerK::djomyClientSecret);
    return copy;
}

QCoro::Task<docdb::DocumentReference> EmployerService::create(Boutique boutique, docdb::Map data, QString id) const {
    HrRights::require(s_.session, UserAction::ajouterModifierEmployes);
    const docdb::Value* nom = data.find(EmployerK::nom);
    if (!nom || !nom->isString() || nom->toString().trimmed().isEmpty())
        throw records::RecordError(records::ErrorKeys::missingField, EmployerK::nom);
    const QString name = nom->toString();
    data.insert(EmployerK::boutique, boutiqueCopy(boutique));
    if (!boutique.entreprise.isEmpty()) data.insert(EmployerK::entreprise, boutique.entreprise);
    data.insert(EmployerK::searchTerme, employerSearchTerms(name));
    data.insert(EmployerK::createdAt, docdb::FieldValue::serverTimestamp());
    const docdb::DocumentReference ref = id.isEmpty() ? s_.db.collection(EmployerK::collection).doc() : employerRef(s_.db, id);
    // Read before anything is written: a form the record cannot read writes nothing, and the
    // first contract is drawn from exactly what is stored.
    const Employer employee = Employer::fromJson(ref.id(), data);
    docdb::WriteBatch batch = s_.db.batch();
    batch.set(ref, data);
    ContratEmployerService(s_).createInitial(batch, employee);
    auto commit = hrCommit(s_.guard, std::move(batch), QStringLiteral("hr: new employee and first contract"));
    co_await commit;
    co_return ref;
}

void EmployerService::update(const Employer& employer, docdb::Map patch) const {
    HrRights::require(s_.session, UserAction::ajouterModifierEmployes);
    const docdb::DocumentReference ref = employerRef(s_.db, employer.id);
    if (const docdb::Value* nom = patch.find(EmployerK::nom)) {
        if (!nom->isString()) throw records::RecordError(records::ErrorKeys::invalidField, EmployerK::nom);
        patch.insert(EmployerK::searchTerme, employerSearchTerms(nom->toString()));
    }
    // The file as the patch leaves it must still read: a wrong kind is refused, not stored.
    docdb::Map after = employer.toJson();
    for (const auto& [key, value] : patch) {
        if (key.contains(QLatin1Char('.'))) continue;
        if (!value.isTransform()) after.insert(key, value);
        else if (value.toTransform().kind == docdb::Transform::Kind::Delete) after.remove(key);
    }
    (void)Employer::fromJson(employer.id, after);
    patch.insert(EmployerK::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(s_.guard, ref, patch);
}

void EmployerService::remove(const Employer& employer) const {
    HrRights::require(s_.session, UserAction::supprimerEmployes);
    guardedDelete(s_.guard, employerRef(s_.db, employer.id));
}

QCoro::Task<std::optional<Employer>> EmployerService::find(QString id) const {
    auto read = getDocOfflineSafe(s_.guard, employerRef(s_.db, id));
    const docdb::DocumentSnapshot doc = co_await read;
    if (!doc.exists()) co_return std::nullopt;
    co_return Employer::fromJson(doc.id(), doc.data());
}

docdb::Query EmployerService::paginate(const Boutique& boutique, std::optional<EmployerStatus> status,
                                       const std::optional<QString>& search) const {
    docdb::Query q = s_.db.collection(EmployerK::collection).where(EmployerK::boutiqueId, docdb::Filter::Op::Eq, boutique.id);
    if (search && !search->isEmpty())
        q = q.where(EmployerK::searchTerme, docdb::Filter::Op::ArrayContains, search->toLower());
    if (status) q = q.where(EmployerK::status, docdb::Filter::Op::Eq, EmployerStatuses::name(*status));
    return q;
}

docdb::Query EmployerService::paginateByEntreprise(const QString& entrepriseId, const std::optional<QString>& search) const {
    docdb::Query q =
        s_.db.collection(EmployerK::collection).where(EmployerK::boutiqueEntrepriseId, docdb::Filter::Op::Eq, entrepriseId);
    if (search && !search->isEmpty())
        q = q.where(EmployerK::searchTerme, docdb::Filter::Op::ArrayContains, search->toLower());
    return q;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> EmployerService::fetchByBoutique(QString boutiqueId,
                                                                                   std::optional<EmployerStatus> status) const {
    auto read = getQueryOfflineSafe(
        s_.guard, s_.db.collection(EmployerK::collection).where(EmployerK::boutiqueId, docdb::Filter::Op::Eq, boutiqueId));
    const docdb::QuerySnapshot snap = co_await read;
    std::vector<docdb::DocumentSnapshot> out;
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (employerStatusMatches(d, status)) out.push_back(d);
    co_return out;
}

QCoro::Task<std::vector<docdb::DocumentSnapshot>> EmployerService::fetchByEntrepriseScope(
    QString entrepriseId, std::optional<EmployerStatus> status) const {
    QSet<QString> seen;
    std::vector<docdb::DocumentSnapshot> out;
    const docdb::CollectionReference employes = s_.db.collection(EmployerK::collection);
    auto own = getQueryOfflineSafe(s_.guard, employes.where(EmployerK::entrepriseId, docdb::Filter::Op::Eq, entrepriseId));
    const docdb::QuerySnapshot byOwn = co_await own;
    employerCollect(byOwn, status, seen, out);
    auto shops = getQueryOfflineSafe(s_.guard,
                                     employes.where(EmployerK::boutiqueEntrepriseId, docdb::Filter::Op::Eq, entrepriseId));
    const docdb::QuerySnapshot byShopCompany = co_await shops;
    employerCollect(byShopCompany, status, seen, out);
    auto idsTask = boutiqueIdsForEntreprise(entrepriseId);
    const QStringList ids = co_await idsTask;
    for (qsizetype at = 0; at < ids.size(); at += kShopsPerQuery) {
        docdb::Array chunk;
        for (const QString& id : ids.mid(at, kShopsPerQuery)) chunk.push_back(docdb::Value(id));
        auto read = getQueryOfflineSafe(s_.guard, employes.where(EmployerK::boutiqueId, docdb::Filter::Op::In, docdb::Value(chunk)));
        const docdb::QuerySnapshot byShop = co_await read;
        employerCollect(byShop, status, seen, out);
    }
    co_return out;
}

QCoro::Task<QStringList> EmployerService::boutiqueIdsForEntreprise(QString entrepriseId) const {
    auto read = getQueryOfflineSafe(
        s_.guard, s_.db.collection(Collections::boutiques).where(records::entrepriseIdPath, docdb::Filter::Op::Eq, entrepriseId));
    const docdb::QuerySnapshot snap = co_await read;
    QStringList ids;
    for (const docdb::DocumentSnapshot& d : snap.docs()) ids << d.id();
    co_return ids;
}

QCoro::Task<std::optional<Employer>> EmployerService::currentForAuth() const {
    const std::optional<Utilisateur> user = s_.session.user();
    if (!user) co_return std::nullopt;
    if (user->employerId && !user->employerId->isEmpty() && !user->employerId->contains(QLatin1Char('/'))) {
        auto own = find(*user->employerId);
        std::optional<Employer> linked = co_await own;
        if (linked) co_return linked;
    }
    if (user->id.isEmpty()) co_return std::nullopt;
    auto read = getQueryOfflineSafe(s_.guard, s_.db.collection(EmployerK::collection)
                                                  .where(EmployerK::compteUtilisateurId, docdb::Filter::Op::Eq, user->id)
                                                  .limit(1));
    const docdb::QuerySnapshot snap = co_await read;
    if (snap.empty()) co_return std::nullopt;
    const docdb::DocumentSnapshot& first = snap.docs().front();
    co_return Employer::fromJson(first.id(), first.data());
}
