#pragma once

#include "docdb/database.h"
#include "session/utilisateur.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// One entry of the manual stock movement journal (mouvements), written once with its stock.
class Mouvement {
public:
    static inline const QString entree = QStringLiteral("Entrée de stock");
    static inline const QString sortie = QStringLiteral("Sortie de stock");

    QString id;
    QString date;  // "YYYY-MM-DD HH:MM:SS.mmm", microseconds after when not zero
    QString note;
    docdb::Array lignes;
    std::optional<docdb::Map> entreprise;
    docdb::Map boutique;
    QString typeMouvement = entree;

    // Throws records::RecordError without a "boutique" map, or for fields of the wrong kind.
    static Mouvement fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;  // without the note

    struct Filtre {
        std::optional<QString> boutiqueId;
        std::optional<std::pair<QDate, QDate>> jours;  // first and last day, both included
        std::optional<QString> produitId;
        std::optional<QString> typeMouvement;
    };
    // The journal, newest first: the user's enterprise, or only a manager's own shop. Throws
    // "failed-precondition" for a user without an enterprise.
    static docdb::Query paginate(const Utilisateur& user, const Filtre& filtre,
                                 docdb::Database db);

    // A day's first instant and the next day's, as the stored texts compare.
    static std::pair<QString, QString> dayBounds(const QDate& first, const QDate& last);
};
