#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How a time entry was recorded; the application writes only self and manuel, the back end
// biometrie.
enum class SourcePointage { self, manuel, badge, import, biometrie };

namespace SourcePointages {
// The stored key: the value's name.
QString key(SourcePointage source);
// The value of a key; manuel for an unknown key or none.
SourcePointage fromKey(const std::optional<QString>& key);
// The label the time entries page shows ("Self-service", "Manuel", "Badge", "Import", "Biométrie").
QString label(SourcePointage source);
}  // namespace SourcePointages

// Hours of a period split at the day's threshold, entry by entry.
struct HeuresPointees {
    double normales = 0.0;
    double supplementaires = 0.0;
};

// One time entry of one employee on one day, in "pointages": clock-in and clock-out, the unpaid
// break, how it was recorded and whether a manager validated it (only validated entries count
// for pay). Its writes are PointageService's.
class Pointage {
public:
    QString id;
    QString employerId;
    QString entrepriseId;
    QDateTime dateOnly;  // local midnight of the entry's day (HrDays)
    SourcePointage source = SourcePointage::manuel;
    std::optional<docdb::Map> employer;  // {"id", "nom", "photo", "poste"} at creation
    std::optional<QDateTime> entree;
    std::optional<QDateTime> sortie;
    qint64 pauseMinutes = 0;
    std::optional<QString> boutiqueId;
    std::optional<QString> commentaire;
    bool valide = false;
    std::optional<QString> compteUtilisateurId;
    std::optional<QString> deviceId;
    std::optional<QString> deviceNom;

    // Throws records::RecordError without a timestamp in "date_only", or for a field of the
    // wrong kind; an unknown "source" reads manuel, a break that is no number 0.
    static Pointage fromJson(const QString& id, const docdb::Map& map);
    // The fourteen stored keys in order, nulls included.
    docdb::Map toJson() const;

    // Whole minutes worked: exit minus entry (seconds dropped) minus the break, from 0 to 1,440;
    // 0 while either time is missing.
    qint64 dureeMinutes() const;
    bool isOpen() const { return entree.has_value() && !sortie.has_value(); }

    // Each entry split by itself at seuil hours: above it the rest is overtime.
    static void addTo(HeuresPointees& total, qint64 minutes, double seuil);
};
