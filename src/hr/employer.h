#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The employee's state, stored by its value name.
enum class EmployerStatus { actif, inactif, conge, suspendu };

namespace EmployerStatuses {
QString name(EmployerStatus status);
// The value of exactly this name; none for any other text.
std::optional<EmployerStatus> fromName(const QString& name);
// "status_actif"...
QString labelKey(EmployerStatus status);
}  // namespace EmployerStatuses

// The employee file ("employes"), root of every HR record: time entries, absences, leave,
// bonuses, payslips and contracts carry its id and a copy of it taken when they are written.
// It has no company id of its own: entrepriseId() resolves it from its maps.
class Employer {
public:
    QString id;
    QString nom;
    std::optional<QString> telephone;
    QString email;
    std::optional<QString> adresse;
    std::optional<QString> poste;
    std::optional<QDateTime> dateEngagement;
    std::optional<QDateTime> dateFin;
    qint64 salaireBase = 0;
    std::optional<QString> matricule;
    std::optional<QString> departement;
    std::optional<QString> typeContrat;
    qint64 dureeContrat = 0;  // months; 0: none
    std::optional<QString> tempsTravail;
    std::optional<QString> numeroFiscal;
    std::optional<QString> numeroSecuriteSociale;
    qint64 avantageNature = 0;
    qint64 primesEventuelles = 0;
    qint64 fraisProfessionnels = 0;
    qint64 mutuelleSante = 0;
    qint64 assuranceVie = 0;
    qint64 impotRevenu = 0;
    std::optional<QString> nomBanque;
    std::optional<QString> iban;
    std::optional<QString> bic;
    std::optional<QString> photo;
    EmployerStatus status = EmployerStatus::actif;
    QStringList competences;
    docdb::Map documents;  // text to text
    docdb::Map boutique;
    std::optional<docdb::Map> entreprise;
    std::optional<QString> compteUtilisateurId;
    std::optional<QString> biometricUserId;
    std::optional<QDateTime> dateNaissance;
    std::optional<QString> lieuNaissance;
    std::optional<QString> nationalite;
    std::optional<QString> numeroPieceIdentite;
    qint64 primeTransport = 0;
    qint64 primeChertevie = 0;
    qint64 primeLogement = 0;

    // Amounts stored as text read with their spaces removed (0 when that is no whole number);
    // throws records::RecordError for a missing "nom" or a value of another kind than its
    // key's (a real amount, a number in a text, a text in a date).
    static Employer fromJson(const QString& id, const docdb::Map& map);
    // The 41 keys with "id", nulls included: "entreprise" the effective company map,
    // "search_terme" rebuilt from the name. Other records embed it as it is.
    docdb::Map toJson() const;

    // The own company map when not empty, else the shop's when it is a map.
    std::optional<docdb::Map> entrepriseEffective() const;
    std::optional<QString> entrepriseId() const;

    // Absent, empty or unknown reads actif, as fromJson reads it.
    static EmployerStatus statusFromData(const docdb::Map& map);
    static bool matchesStatus(const docdb::Map& map, std::optional<EmployerStatus> status);
    // An optional plus sign, then at least eight digits and nothing else.
    static bool validatePhoneStatic(const std::optional<QString>& text);
    // A stored amount: a whole number as it is, a text without its spaces as a signed whole
    // number (0 when it is not one); another kind throws.
    static qint64 amountOf(const docdb::Map& map, const QString& key);
};
