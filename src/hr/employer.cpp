/*
 * Turns a stored employee map into an Employer and back, and answers a few questions on the raw
 * map. fromJson goes key by key through small readers that either supply a default or throw a
 * RecordError, so a caller gets a whole employee or an exception. toJson writes the fields back,
 * with the search terms and the company worked out afresh. entrepriseEffective decides which
 * company map counts, for both toJson and entrepriseId. The status conversions are shared by
 * reading, writing and filtering.
 */
#include "hr/employer.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "hr/employer_keys.h"

#include <QRegularExpression>

namespace EmployerK = EmployerKeys;

namespace {

// Absent and null both read as no date, while a value that is not a timestamp throws with the
// key's name. The instant is turned to local time, so a calendar day taken from it is the day on
// this device.
std::optional<QDateTime> employerOptionalDate(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) return std::nullopt;
    if (!v->isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v->toDateTime().toLocalTime();
}

docdb::Value employerDateValue(const std::optional<QDateTime>& date) {
    return date ? docdb::Value(docdb::Timestamp::fromDateTime(*date)) : docdb::Value();
}

// One element that is not text refuses the whole list; dropping it instead would let the next
// toJson give a shorter list than the stored one.
QStringList employerTexts(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) return {};
    if (!v->isArray()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    QStringList out;
    for (const docdb::Value& item : v->toArray()) {
        if (!item.isString()) throw records::RecordError(records::ErrorKeys::invalidField, key);
        out << item.toString();
    }
    return out;
}

// Checks the values, then hands back the map itself: an absent key gives an empty map and a single
// value of another kind throws.
docdb::Map employerTextMap(const docdb::Map& map, const QString& key) {
    const std::optional<docdb::Map> m = records::optionalMap(map, key);
    if (!m) return {};
    for (const auto& [k, value] : *m)
        if (!value.isString()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return *m;
}

}  // namespace

namespace EmployerStatuses {

QString name(EmployerStatus status) {
    switch (status) {
    case EmployerStatus::actif: return QStringLiteral("actif");
    case EmployerStatus::inactif: return QStringLiteral("inactif");
    case EmployerStatus::conge: return QStringLiteral("conge");
    case EmployerStatus::suspendu: return QStringLiteral("suspendu");
    }
    // Reached for a number outside the enumeration, which a cast can produce. The switch has no
    // default, so compilers can warn when a new state is not handled.
    return QStringLiteral("actif");
}

// Compares against name() so that reading and writing share one spelling. The match is exact:
// "conge" gives conge, "Conge" gives none. A new state must be added to this list as well, or its
// stored name would not be recognised.
std::optional<EmployerStatus> fromName(const QString& text) {
    for (EmployerStatus s : {EmployerStatus::actif, EmployerStatus::inactif, EmployerStatus::conge, EmployerStatus::suspendu})
        if (name(s) == text) return s;
    return std::nullopt;
}

QString labelKey(EmployerStatus status) {
    switch (status) {
    case EmployerStatus::actif: return trKey("status_actif");
    case EmployerStatus::inactif: return trKey("status_inactif");
    case EmployerStatus::conge: return trKey("status_conge");
    case EmployerStatus::suspendu: return trKey("status_suspendu");
    }
    return trKey("status_actif");
}

}  // namespace EmployerStatuses

qint64 Employer::amountOf(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (v && v->isString()) {
        // The pattern decides before toLongLong, which by itself would let surrounding white space
        // through. With "1 500 000" the spaces go and 1500000 comes out; "12.5", "abc" and an
        // empty text give 0.
        static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
        QString text = v->toString();
        text.remove(QLatin1Char(' '));
        if (!whole.match(text).hasMatch()) return 0;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        // A text of twenty nines passes the pattern but overflows 64 bits, so ok is false and the
        // amount is 0.
        return ok ? n : 0;
    }
    return records::intOr(map, key, 0);
}

Employer Employer::fromJson(const QString& id, const docdb::Map& map) {
    Employer e;
    // The id is the caller's; an "id" inside the map is not read, so a different one there has no
    // effect.
    e.id = id;
    e.nom = records::requiredText(map, EmployerK::nom);
    e.telephone = records::optionalText(map, EmployerK::telephone);
    e.email = records::textOr(map, EmployerK::email, QString());
    e.adresse = records::optionalText(map, EmployerK::adresse);
    e.poste = records::optionalText(map, EmployerK::poste);
    e.dateEngagement = employerOptionalDate(map, EmployerK::dateEngagement);
    e.dateFin = employerOptionalDate(map, EmployerK::dateFin);
    e.salaireBase = amountOf(map, EmployerK::salaireBase);
    e.matricule = records::optionalText(map, EmployerK::matricule);
    e.departement = records::optionalText(map, EmployerK::departement);
    e.typeContrat = records::optionalText(map, EmployerK::typeContrat);
    e.dureeContrat = amountOf(map, EmployerK::dureeContrat);
    e.tempsTravail = records::optionalText(map, EmployerK::tempsTravail);
    e.numeroFiscal = records::optionalText(map, EmployerK::numeroFiscal);
    e.numeroSecuriteSociale = records::optionalText(map, EmployerK::numeroSecuriteSociale);
    e.avantageNature = amountOf(map, EmployerK::avantageNature);
    e.primesEventuelles = amountOf(map, EmployerK::primesEventuelles);
    e.fraisProfessionnels = amountOf(map, EmployerK::fraisProfessionnels);
    e.mutuelleSante = amountOf(map, EmployerK::mutuelleSante);
    e.assuranceVie = amountOf(map, EmployerK::assuranceVie);
    e.impotRevenu = amountOf(map, EmployerK::impotRevenu);
    e.nomBanque = records::optionalText(map, EmployerK::nomBanque);
    e.iban = records::optionalText(map, EmployerK::iban);
    e.bic = records::optionalText(map, EmployerK::bic);
    e.photo = records::optionalText(map, EmployerK::photo);
    // An unknown status becomes actif here, and the next toJson writes "actif" in its place.
    e.status = EmployerStatuses::fromName(records::textOr(map, EmployerK::status, QString())).value_or(EmployerStatus::actif);
    e.competences = employerTexts(map, EmployerK::competences);
    e.documents = employerTextMap(map, EmployerK::documents);
    e.boutique = records::optionalMap(map, EmployerK::boutique).value_or(docdb::Map());
    // Something other than a map leaves the field unset instead of throwing, and the shop's
    // company then counts.
    if (const docdb::Value* v = map.find(EmployerK::entreprise); v && v->isMap()) e.entreprise = v->toMap();
    e.compteUtilisateurId = records::optionalText(map, EmployerK::compteUtilisateurId);
    if (const docdb::Value* v = map.find(EmployerK::biometricUserId)) e.biometricUserId = records::textForm(*v);
    e.dateNaissance = employerOptionalDate(map, EmployerK::dateNaissance);
    e.lieuNaissance = records::optionalText(map, EmployerK::lieuNaissance);
    e.nationalite = records::optionalText(map, EmployerK::nationalite);
    e.numeroPieceIdentite = records::optionalText(map, EmployerK::numeroPieceIdentite);
    e.primeTransport = amountOf(map, EmployerK::primeTransport);
    e.primeChertevie = amountOf(map, EmployerK::primeChertevie);
    e.primeLogement = amountOf(map, EmployerK::primeLogement);
    return e;
}

// Keys without a field in this class are not carried through fromJson and toJson; the consent time
// that the employee form adds is one of them.
docdb::Map Employer::toJson() const {
    using records::nullable;
    docdb::Array skills;
    for (const QString& c : competences) skills.push_back(docdb::Value(c));
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    // Writing the effective map gives the record its own company copy even when the company was
    // known through the shop alone, so later reads no longer depend on the shop map.
    const std::optional<docdb::Map> company = entrepriseEffective();
    return docdb::Map{
        {EmployerK::id, id},
        {EmployerK::nom, nom},
        {EmployerK::telephone, nullable(telephone)},
        {EmployerK::email, email},
        {EmployerK::adresse, nullable(adresse)},
        {EmployerK::poste, nullable(poste)},
        {EmployerK::dateEngagement, employerDateValue(dateEngagement)},
        {EmployerK::dateFin, employerDateValue(dateFin)},
        {EmployerK::salaireBase, salaireBase},
        {EmployerK::matricule, nullable(matricule)},
        {EmployerK::departement, nullable(departement)},
        {EmployerK::typeContrat, nullable(typeContrat)},
        {EmployerK::dureeContrat, dureeContrat},
        {EmployerK::tempsTravail, nullable(tempsTravail)},
        {EmployerK::numeroFiscal, nullable(numeroFiscal)},
        {EmployerK::numeroSecuriteSociale, nullable(numeroSecuriteSociale)},
        {EmployerK::avantageNature, avantageNature},
        {EmployerK::primesEventuelles, primesEventuelles},
        {EmployerK::fraisProfessionnels, fraisProfessionnels},
        {EmployerK::mutuelleSante, mutuelleSante},
        {EmployerK::assuranceVie, assuranceVie},
        {EmployerK::impotRevenu, impotRevenu},
        {EmployerK::nomBanque, nullable(nomBanque)},
        {EmployerK::iban, nullable(iban)},
        {EmployerK::bic, nullable(bic)},
        {EmployerK::photo, nullable(photo)},
        {EmployerK::status, EmployerStatuses::name(status)},
        {EmployerK::competences, skills},
        {EmployerK::documents, documents},
        {EmployerK::boutique, boutique},
        {EmployerK::entreprise, company ? docdb::Value(*company) : docdb::Value()},
        {EmployerK::compteUtilisateurId, nullable(compteUtilisateurId)},
        {EmployerK::biometricUserId, nullable(biometricUserId)},
        {EmployerK::dateNaissance, employerDateValue(dateNaissance)},
        {EmployerK::lieuNaissance, nullable(lieuNaissance)},
        {EmployerK::nationalite, nullable(nationalite)},
        {EmployerK::numeroPieceIdentite, nullable(numeroPieceIdentite)},
        {EmployerK::primeTransport, primeTransport},
        {EmployerK::primeChertevie, primeChertevie},
        {EmployerK::primeLogement, primeLogement},
        {EmployerK::searchTerme, terms},
    };
}

std::optional<docdb::Map> Employer::entrepriseEffective() const {
    // An empty own map counts as missing. With an empty entreprise and a boutique whose entreprise
    // has the id "E1", the result is the shop's map and entrepriseId() gives "E1".
    if (entreprise && !entreprise->isEmpty()) return entreprise;
    if (const docdb::Value* v = boutique.find(EmployerK::entreprise); v && v->isMap()) return v->toMap();
    return std::nullopt;
}

std::optional<QString> Employer::entrepriseId() const {
    const std::optional<docdb::Map> company = entrepriseEffective();
    const docdb::Value* v = company ? company->find(EmployerK::id) : nullptr;
    return v ? records::textForm(*v) : std::nullopt;
}

// Works on the raw map, so a record can be filtered without building an Employer and without the
// exceptions fromJson raises over its other keys. A status that is not text also gives actif.
EmployerStatus Employer::statusFromData(const docdb::Map& map) {
    const docdb::Value* v = map.find(EmployerK::status);
    if (!v || !v->isString()) return EmployerStatus::actif;
    return EmployerStatuses::fromName(v->toString()).value_or(EmployerStatus::actif);
}

// No wanted status lets everything through. A record without a status matches actif and fails
// conge, because the comparison is made on the status as read, not on the stored text.
bool Employer::matchesStatus(const docdb::Map& map, std::optional<EmployerStatus> status) {
    return !status || *status == statusFromData(map);
}

// Spaces and dashes are refused rather than skipped: "+12345678" passes, "1234567" is one digit
// short and "12 34 56 78" fails. The \z anchor also refuses a trailing line break, which $ would
// accept.
bool Employer::validatePhoneStatic(const std::optional<QString>& text) {
    static const QRegularExpression phone(QStringLiteral("\\A\\+?[0-9]{8,}\\z"));
    return text && phone.match(*text).hasMatch();
}
