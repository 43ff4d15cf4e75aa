/*
 * Converts properties between stored maps and BienImmobilier, translates their enumerations to and
 * from labels, and runs the guarded writes and the shop queries. The labels tie these together:
 * toJson writes them, fromJson parses them and some queries filter on them, so a changed label no
 * longer matches stored records. create and remove are coroutines because each must wait for
 * something before its write: a drawn reference, or a look at the active leases. update waits for
 * nothing and returns directly.
 */
#include "real_estate/bien_immobilier.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_reference_service.h"
#include "session/boutique.h"

namespace {
namespace BK = BienImmobilierKeys;

struct BienTypeRow {
    TypeBien type;
    const char* label;
};
// One table serves both directions, type() and parseType(). A kind added to the enumeration
// without a row here would be stored as "Local Commercial" and read back as that. The labels hold
// accents, hence fromUtf8 wherever they are used.
const BienTypeRow kBienTypes[] = {
    {TypeBien::immeuble, "Immeuble"}, {TypeBien::boutique, "Boutique"},       {TypeBien::localCommercial, "Local Commercial"},
    {TypeBien::entrepot, "Entrepôt"}, {TypeBien::bureau, "Bureau"},           {TypeBien::appartement, "Appartement"},
    {TypeBien::maison, "Maison"},
};

std::optional<QString> bienText(const docdb::Map& map, const QString& key) { return records::optionalText(map, key); }

// Both overloads turn an unset optional into a null value, so toJson keeps the key.
docdb::Value bienNullable(const std::optional<QString>& t) { return t ? docdb::Value(*t) : docdb::Value(); }
docdb::Value bienNullable(const std::optional<docdb::Map>& m) { return m ? docdb::Value(*m) : docdb::Value(); }

// The shared check of create and update: either right is enough. remove asks for a different one.
void requireBienWriter(const ImmoSources& s) {
    ImmoErrors::requireAny(s.session, {UserAction::ajouterModifierBiens, UserAction::gererBiensImmobiliers});
}

QString bienFolded(const QString& text) { return SearchTerms::replaceAccentedCharacters(text).toLower(); }
}  // namespace

namespace BienLabels {

QString type(TypeBien t) {
    for (const auto& row : kBienTypes)
        if (row.type == t) return QString::fromUtf8(row.label);
    // Reached only by a kind that has no row in the table; it agrees with the default of
    // parseType.
    return QStringLiteral("Local Commercial");
}

QString statut(StatutBien s) {
    switch (s) {
    case StatutBien::occupe: return QStringLiteral("Occupé");
    case StatutBien::vacant: return QStringLiteral("Vacant");
    case StatutBien::enMaintenance: return QStringLiteral("En Maintenance");
    case StatutBien::horsService: return QStringLiteral("Hors Service");
    }
    // Only a value outside the enumeration gets here.
    return QStringLiteral("Vacant");
}

QString affectation(AffectationBien a) {
    switch (a) {
    case AffectationBien::logement: return QStringLiteral("Logement");
    case AffectationBien::bureau: return QStringLiteral("Bureau");
    case AffectationBien::magasin: return QStringLiteral("Magasin");
    }
    return QStringLiteral("Magasin");
}

TypeBien parseType(const QString& label) {
    for (const auto& row : kBienTypes)
        if (label == QString::fromUtf8(row.label)) return row.type;
    return TypeBien::localCommercial;
}

// Compares with the output of statut() instead of repeating the texts, so writing and reading
// cannot drift apart.
StatutBien parseStatut(const QString& label) {
    for (StatutBien s : {StatutBien::occupe, StatutBien::vacant, StatutBien::enMaintenance, StatutBien::horsService})
        if (label == statut(s)) return s;
    return StatutBien::vacant;
}

// Unlike the other two parsers it reports an unknown label, which lets bienAffectationOf fall back
// on the property's kind instead of a fixed default.
std::optional<AffectationBien> parseAffectation(const QString& label) {
    for (AffectationBien a : {AffectationBien::logement, AffectationBien::bureau, AffectationBien::magasin})
        if (label == affectation(a)) return a;
    return std::nullopt;
}

// Shops, commercial premises and warehouses are let as "Magasin", offices as "Bureau", and the
// three residential kinds, whole buildings included, as "Logement".
AffectationBien defaultAffectation(TypeBien t) {
    switch (t) {
    case TypeBien::boutique:
    case TypeBien::localCommercial:
    case TypeBien::entrepot: return AffectationBien::magasin;
    case TypeBien::bureau: return AffectationBien::bureau;
    case TypeBien::immeuble:
    case TypeBien::appartement:
    case TypeBien::maison: return AffectationBien::logement;
    }
    return AffectationBien::magasin;
}

}  // namespace BienLabels

namespace {
// The letting use of a stored map: its label when it is one of the three (its text whatever its
// kind), else the kind's default.
AffectationBien bienAffectationOf(const docdb::Map& map, TypeBien type) {
    // textForm does not insist on a string, so an odd value here is no error. A text that is none
    // of the labels counts as nothing stored: "Garage" on a "Maison" gives logement.
    const std::optional<QString> text = records::textForm(map.value(BK::affectation));
    if (text)
        if (const auto a = BienLabels::parseAffectation(*text)) return *a;
    return BienLabels::defaultAffectation(type);
}
}  // namespace

BienImmobilier BienImmobilier::fromJson(const QString& id, const docdb::Map& map, const QDateTime& now) {
    BienImmobilier b;
    b.id = id;
    b.reference = records::textOr(map, BK::reference, QString());
    b.nom = records::textOr(map, BK::nom, QString());
    b.description = bienText(map, BK::description);
    // A missing type or status takes its default label through the same parser as a stored one.
    b.type = BienLabels::parseType(records::textOr(map, BK::type, QStringLiteral("Local Commercial")));
    // Must follow the line that sets b.type, because the fallback depends on the kind.
    b.affectation = bienAffectationOf(map, b.type);
    b.statut = BienLabels::parseStatut(records::textOr(map, BK::statut, QStringLiteral("Vacant")));
    b.adresse = records::textOr(map, BK::adresse, QString());
    b.ville = bienText(map, BK::ville);
    b.quartier = bienText(map, BK::quartier);
    b.superficie = ImmoFields::realOr(map, BK::superficie, 0.0);
    b.nombrePieces = records::intOr(map, BK::nombrePieces, 0);
    b.nombreEtages = ImmoFields::optionalInt(map, BK::nombreEtages);
    b.images = ImmoFields::textList(map, BK::images);
    b.boutique = ImmoFields::mapOr(map, BK::boutique);
    b.immeuble = records::optionalMap(map, BK::immeuble);
    b.etage = ImmoFields::optionalInt(map, BK::etage);
    b.numeroUnite = bienText(map, BK::numeroUnite);
    b.proprietaire = records::optionalMap(map, BK::proprietaire);
    b.locataireActuel = records::optionalMap(map, BK::locataireActuel);
    b.loyerBase = records::intOr(map, BK::loyerBase, 0);
    b.chargesBase = records::intOr(map, BK::chargesBase, 0);
    b.numeroEau = bienText(map, BK::numeroEau);
    b.numeroElectricite = bienText(map, BK::numeroElectricite);
    b.dateCreation = records::optionalTimestamp(map, BK::dateCreation).value_or(now);
    // Stays unset when missing, unlike the creation date, so a property that was never changed can
    // be told apart.
    b.dateModification = records::optionalTimestamp(map, BK::dateModification);
    b.searchTerme = ImmoFields::textList(map, BK::searchTerme);
    return b;
}

// The letting use is written even when fromJson derived it from the kind; storing this map
// therefore fixes it, and a later change of kind alone no longer moves it.
docdb::Map BienImmobilier::toJson() const {
    return docdb::Map{
        {BK::id, id},
        {BK::reference, reference},
        {BK::nom, nom},
        {BK::description, bienNullable(description)},
        {BK::type, typeLabel()},
        {BK::affectation, affectationLabel()},
        {BK::statut, statutLabel()},
        {BK::adresse, adresse},
        {BK::ville, bienNullable(ville)},
        {BK::quartier, bienNullable(quartier)},
        {BK::superficie, superficie},
        {BK::nombrePieces, nombrePieces},
        {BK::nombreEtages, ImmoFields::nullable(nombreEtages)},
        {BK::images, ImmoFields::toArray(images)},
        {BK::boutique, boutique},
        {BK::immeuble, bienNullable(immeuble)},
        {BK::etage, ImmoFields::nullable(etage)},
        {BK::numeroUnite, bienNullable(numeroUnite)},
        {BK::proprietaire, bienNullable(proprietaire)},
        {BK::locataireActuel, bienNullable(locataireActuel)},
        {BK::loyerBase, loyerBase},
        {BK::chargesBase, chargesBase},
        {BK::numeroEau, bienNullable(numeroEau)},
        {BK::numeroElectricite, bienNullable(numeroElectricite)},
        {BK::dateCreation, dateCreation},
        {BK::dateModification, dateModification ? docdb::Value(*dateModification) : docdb::Value()},
        {BK::searchTerme, ImmoFields::toArray(searchTerme)},
    };
}

// With "Rue 10", an empty quarter and "Dakar" the result is "Rue 10, Dakar"; with all three empty
// it is an empty text.
QString BienImmobilier::adresseComplete() const {
    QStringList parts;
    if (!adresse.isEmpty()) parts << adresse;
    if (quartier && !quartier->isEmpty()) parts << *quartier;
    if (ville && !ville->isEmpty()) parts << *ville;
    return parts.join(QStringLiteral(", "));
}

QString BienImmobilier::libelleUnite() const { return numeroUnite && !numeroUnite->isEmpty() ? *numeroUnite : nom; }

// The first test keeps an unset map from being dereferenced; a map without an "id" does not count
// as a building.
bool BienImmobilier::estDansImmeuble() const { return immeuble && !immeuble->value(BK::id).isNull(); }

QString BienImmobilier::boutiqueId() const { return ImmoFields::idOf(boutique); }

// Works on the raw map, so an embedded copy need not pass the strict fromJson. A copy without type
// or use reads as commercial premises and gives "Magasin"; one with only "Bureau" as its type
// gives "Bureau".
QString BienImmobilier::affectationLabelFromMap(const docdb::Map& bien) {
    const std::optional<QString> type = records::textForm(bien.value(BK::type));
    return BienLabels::affectation(bienAffectationOf(bien, BienLabels::parseType(type.value_or(QString()))));
}

QString BienImmobilier::destinationContratFromMap(const docdb::Map& bien) {
    const std::optional<QString> type = records::textForm(bien.value(BK::type));
    switch (bienAffectationOf(bien, BienLabels::parseType(type.value_or(QString())))) {
    case AffectationBien::logement:
        return QStringLiteral("à titre de logement, à usage d'habitation (résidence principale ou secondaire)");
    case AffectationBien::bureau: return QStringLiteral("à titre de bureau, à usage professionnel et administratif");
    // Leaves the switch so that the commercial clause after it serves both this case and a value
    // outside the enumeration.
    case AffectationBien::magasin: break;
    }
    return QStringLiteral("à titre de magasin / commerce, à usage commercial et vente au public");
}

// Both parameters are taken by value because the coroutine can be suspended: its frame then holds
// its own copies, whatever becomes of the caller's.
QCoro::Task<QString> BienImmobilier::generateReference(ImmoSources sources, Boutique shop) {
    // A local of the coroutine, so it is still alive while the task it started is awaited.
    ImmobilierReferenceService references(sources);
    auto next = references.next(shop, ImmobilierReferenceService::biens, QStringLiteral("BIEN"), 5);
    co_return co_await next;
}

// map is used again after the reference has been awaited, so the caller must keep it alive and
// leave it alone until the task has finished. A failure in here, a refused right included, reaches
// the caller when the task is awaited.
QCoro::Task<docdb::DocumentReference> BienImmobilier::create(ImmoSources sources, Boutique shop, docdb::Map* map) {
    requireBienWriter(sources);
    const docdb::Value nom = map->value(BK::nom);
    // A missing, null or non-text name stops here, before map is changed and before a reference is
    // drawn.
    if (!nom.isString()) throw records::RecordError(records::ErrorKeys::invalidField, BK::nom);
    // Set before the wait, so map already holds new terms if drawing the reference then fails.
    map->insert(BK::searchTerme, ImmoFields::toArray(SearchTerms::setSearchParam(nom.toString())));
    auto drawing = generateReference(sources, shop);
    const QString reference = co_await drawing;
    // Replaces any reference the caller put in the map; the same goes for the creation date below,
    // which is taken after the wait.
    map->insert(BK::reference, reference);
    map->insert(BK::dateCreation, sources.clock.now());
    co_return guardedAdd(sources.guard, sources.db.collection(BK::collection), *map);
}

void BienImmobilier::update(const ImmoSources& sources, docdb::Map map) const {
    requireBienWriter(sources);
    // Overwrites a modification date given by the caller.
    map.insert(BK::dateModification, sources.clock.now());
    if (map.find(BK::nom)) {
        // More lenient than create: a name of another kind is indexed by its text form, and one
        // without a text form gives the terms of an empty text.
        const std::optional<QString> nomText = records::textForm(map.value(BK::nom));
        map.insert(BK::searchTerme, ImmoFields::toArray(SearchTerms::setSearchParam(nomText.value_or(QString()))));
    }
    guardedUpdate(sources.guard, sources.db.collection(BK::collection).doc(id), map);
}

// The object itself is not copied into the coroutine, and id is read after the wait, so the
// property must outlive the task.
QCoro::Task<void> BienImmobilier::remove(ImmoSources sources) const {
    // The list holds one right only; gererBiensImmobiliers, which is enough for create and update,
    // does not count here.
    ImmoErrors::requireAny(sources.session, {UserAction::supprimerBiens});
    namespace CK = ContratLocationKeys;
    // A lease still billing the property would lose the only screen that can end it.
    auto reading = sources.db.collection(CK::collection)
                       .whereEqualTo(CK::boutiqueId, boutiqueId())
                       .whereEqualTo(CK::bienId, id)
                       .whereEqualTo(CK::statut, ContratLabels::statut(StatutContrat::actif))
                       .limit(1)
                       .get();
    // One lease is enough to refuse, hence the limit of 1. If the read throws, the delete below is
    // not reached and the property stays.
    const docdb::QuerySnapshot actifs = co_await reading;
    // The delete is not in an else branch, so the refusal relies on fail throwing rather than
    // returning.
    if (!actifs.docs().empty())
        ImmoErrors::fail(dorvik::Code::FailedPrecondition, ImmoErrors::bienAvecContratActif,
                         QStringLiteral("the property %1 has the active lease %2").arg(id, actifs.docs().front().id()));
    guardedDelete(sources.guard, sources.db.collection(BK::collection).doc(id));
}

// The true asks for descending order, newest first, as in getImmeubles.
docdb::Query BienImmobilier::getByBoutique(docdb::Database db, const Boutique& shop) {
    return db.collection(BK::collection).whereEqualTo(BK::boutiqueId, shop.id).orderBy(BK::dateCreation, true);
}

docdb::Query BienImmobilier::getImmeubles(docdb::Database db, const Boutique& shop) {
    return db.collection(BK::collection)
        .whereEqualTo(BK::boutiqueId, shop.id)
        .whereEqualTo(BK::type, BienLabels::type(TypeBien::immeuble))
        .orderBy(BK::dateCreation, true);
}

// Finds the units through the building's id in their embedded "immeuble" map; the building's own
// record is not read. No order is asked for.
docdb::Query BienImmobilier::getByImmeuble(docdb::Database db, const Boutique& shop, const QString& immeubleId) {
    return db.collection(BK::collection).whereEqualTo(BK::boutiqueId, shop.id).whereEqualTo(BK::immeubleId, immeubleId);
}

// Matches the "Appartement" label alone, whether or not the flat belongs to a building, and leaves
// the order open.
docdb::Query BienImmobilier::getAppartementsByBoutique(docdb::Database db, const Boutique& shop) {
    return db.collection(BK::collection)
        .whereEqualTo(BK::boutiqueId, shop.id)
        .whereEqualTo(BK::type, BienLabels::type(TypeBien::appartement));
}

// The folded text must equal one stored term as a whole; several words are not split into separate
// terms.
docdb::Query BienImmobilier::search(docdb::Database db, const Boutique& shop, const QString& text) {
    return db.collection(BK::collection).whereEqualTo(BK::boutiqueId, shop.id).whereArrayContains(BK::searchTerme, bienFolded(text));
}
