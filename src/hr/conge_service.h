#pragma once

#include "docdb/database.h"
#include "hr/conge.h"
#include "hr/employer_copy.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Leave requests: entered and edited with gererConges, approved and refused with validerConges,
// each checked before any read or write; the writes are guarded and return at once.
class CongeService {
public:
    explicit CongeService(HrSources sources);

    bool canManage() const;
    bool canDecide() const;

    // A new request from the form's fields for the employee: its copy, id and company,
    // "statut" "enAttente" and "date_demande" the server's time unless given. Throws
    // records::RecordError for fields a request cannot be read back from, "end_before_start"
    // for an end before the start; nothing is written then.
    docdb::DocumentReference create(docdb::Map data, const EmployerCopy& employer) const;
    // The given fields and "updated_at"; dates given are checked against the kept ones.
    void update(const Conge& conge, docdb::Map data) const;
    // The decision, its author and server time, and the comment when one is given (none keeps
    // the stored one). A decision from any status replaces the earlier one.
    void approuver(const Conge& conge, const std::optional<QString>& commentaire = std::nullopt) const;
    void refuser(const Conge& conge, const std::optional<QString>& commentaire = std::nullopt) const;

    // A company's requests, of one status and kind when given, latest start first.
    docdb::Query paginate(const QString& entrepriseId, std::optional<StatutConge> statut, std::optional<TypeConge> type) const;
    QCoro::Task<qint64> countEnAttente(QString entrepriseId) const;

private:
    docdb::CollectionReference conges() const;
    void decide(const Conge& conge, StatutConge statut, const std::optional<QString>& commentaire) const;
    void write(const Conge& conge, docdb::Map data) const;

    HrSources sources_;
};
