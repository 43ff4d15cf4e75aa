#pragma once

#include "docdb/value.h"
#include "hr/absence.h"
#include "hr/employer.h"
#include "hr/ligne_bulletin.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// One employee's pay statement for one month of one year, in "bulletins": a copy of the
// employee as it stood, the pay lines, the month's hours, paid-leave days and absences, the
// totals and year-to-date totals, draft ("brouillon") then validated ("valide"). Amounts are
// floating in the shop's stored money unit and never rounded. Its writes are BulletinService's.
class Bulletin {
public:
    QString id;
    Employer employe;  // its id: "employer_id", else the copy's "id"
    QString periode = QStringLiteral("01");
    int annee = 0;
    QDateTime dateBulletin;
    std::vector<LigneBulletin> lignes;
    std::vector<Absence> absences;
    double heuresTravaillees = 0;
    double heuresSupplementaires = 0;
    qint64 congesPayes = 0;
    double totalBrut = 0;
    double totalNet = 0;
    double totalRetenues = 0;
    std::optional<QString> commentaire;
    QString statut = QStringLiteral("brouillon");
    std::optional<QDateTime> periodeDebut;
    std::optional<QDateTime> periodeFin;
    std::optional<QDateTime> datePaiement;
    std::optional<QString> numeroBulletin;
    std::optional<double> ytdBrut;
    std::optional<double> ytdNet;
    std::optional<double> ytdRetenues;
    bool heuresEstimees = false;
    std::optional<QString> validePar;
    std::optional<QDateTime> dateValidation;

    // Throws records::RecordError without a timestamp "date_bulletin", for a non-timestamp in
    // the other dates, a non-text "commentaire", a non-list "lignes" or "absences" (or an item
    // that is no map), a non-map "employe", or a copy or absence that does not read. Numbers
    // read leniently; a year that is no whole number reads currentYear.
    static Bulletin fromJson(const QString& id, const docdb::Map& map, int currentYear);
    // The stored keys in order: the optional ones only with a value, "heures_estimees" always.
    // Each absence keeps its "id" so that it reads back with it.
    docdb::Map toJson() const;

    std::optional<QString> entrepriseId() const { return employe.entrepriseId(); }
    bool isValide() const { return statut == QStringLiteral("valide"); }
};
