#pragma once

#include "docdb/database.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Boutique;

enum class TypeBien { immeuble, boutique, localCommercial, entrepot, bureau, appartement, maison };
enum class StatutBien { occupe, vacant, enMaintenance, horsService };
enum class AffectationBien { logement, bureau, magasin };

// The stored labels, which are also what screens show.
namespace BienLabels {
QString type(TypeBien t);
QString statut(StatutBien s);
QString affectation(AffectationBien a);
// Exact, case-sensitive: another text (an empty one included) reads as the default.
TypeBien parseType(const QString& label);               // localCommercial
StatutBien parseStatut(const QString& label);           // vacant
std::optional<AffectationBien> parseAffectation(const QString& label);
// The letting use a kind has when none is stored.
AffectationBien defaultAffectation(TypeBien t);
}  // namespace BienLabels

// A property of a shop in "biens_immobiliers": a building ("Immeuble"), a unit of one (with its
// "immeuble" map) or stand-alone premises. Leases and transactions embed toJson() as "bien".
// Writes are guarded and check the session user's right first ("Permission refusée.").
class BienImmobilier {
public:
    QString id;
    QString reference;
    QString nom;
    std::optional<QString> description;
    TypeBien type = TypeBien::localCommercial;
    AffectationBien affectation = AffectationBien::magasin;
    StatutBien statut = StatutBien::vacant;
    QString adresse;
    std::optional<QString> ville;
    std::optional<QString> quartier;
    double superficie = 0.0;
    qint64 nombrePieces = 0;
    std::optional<qint64> nombreEtages;
    QStringList images;
    docdb::Map boutique;
    std::optional<docdb::Map> immeuble;
    std::optional<qint64> etage;
    std::optional<QString> numeroUnite;
    std::optional<docdb::Map> proprietaire;
    std::optional<docdb::Map> locataireActuel;
    qint64 loyerBase = 0;
    qint64 chargesBase = 0;
    std::optional<QString> numeroEau;
    std::optional<QString> numeroElectricite;
    QDateTime dateCreation;
    std::optional<QDateTime> dateModification;
    QStringList searchTerme;

    // Strict: a key of the wrong kind fails with records::RecordError. A missing "date_creation"
    // reads as now.
    static BienImmobilier fromJson(const QString& id, const docdb::Map& map, const QDateTime& now = QDateTime::currentDateTime());
    // The 27 keys in their order, nulls written as null, the enumerations as their labels.
    docdb::Map toJson() const;

    QString typeLabel() const { return BienLabels::type(type); }
    QString statutLabel() const { return BienLabels::statut(statut); }
    QString affectationLabel() const { return BienLabels::affectation(affectation); }
    // "adresse", "quartier", "ville" without the null or empty ones, joined by ", ".
    QString adresseComplete() const;
    // The unit number when set and not empty, else the name.
    QString libelleUnite() const;
    // A unit of a building: an "immeuble" map whose "id" is set.
    bool estDansImmeuble() const;
    QString boutiqueId() const;

    // The letting use of an embedded copy: its "affectation" label, else its kind's default.
    static QString affectationLabelFromMap(const docdb::Map& bien);
    // The lease clause stating that use.
    static QString destinationContratFromMap(const docdb::Map& bien);

    // Completes map in place ("search_terme" from its text "nom", "reference", "date_creation")
    // and adds it; the reference is drawn first, so a failure to draw it adds nothing. Needs
    // ajouterModifierBiens or gererBiensImmobiliers.
    static QCoro::Task<docdb::DocumentReference> create(ImmoSources sources, Boutique shop, docdb::Map* map);
    // Only the keys of map change, with "date_modification" now and, given "nom", fresh search
    // terms. Same rights as create.
    void update(const ImmoSources& sources, docdb::Map map) const;
    // Refused while a lease of the property is "Actif"; leases and transactions keep their
    // copies. Needs supprimerBiens.
    QCoro::Task<void> remove(ImmoSources sources) const;
    // "BIEN" + year + 5 digits.
    static QCoro::Task<QString> generateReference(ImmoSources sources, Boutique shop);

    static docdb::Query getByBoutique(docdb::Database db, const Boutique& shop);
    static docdb::Query getImmeubles(docdb::Database db, const Boutique& shop);
    static docdb::Query getByImmeuble(docdb::Database db, const Boutique& shop, const QString& immeubleId);
    static docdb::Query getAppartementsByBoutique(docdb::Database db, const Boutique& shop);
    static docdb::Query search(docdb::Database db, const Boutique& shop, const QString& text);
};
