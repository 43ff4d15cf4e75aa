/*
 * Turns short calls into the stored documents the dashboard tests read, so that a test names only
 * the fields it is about. The template derives from the fixture it is given, and each writer
 * builds a map and hands it to that base's set under the path of its collection. The constructor
 * sets the clock before a test writes anything, because today's entries and the tests' relative
 * dates are computed from it. The id given to a writer is the last part of the path, so a second
 * call with the same id addresses the same document.
 */
#pragma once

#include "hr_fixture.h"
#include "hr/hr_days.h"

#include <QDateTime>

// The HR dashboard's world over an HR fixture: company E1 with shops B1 and B2, the clock on
// Wednesday 18 March 2026 at 10:00, and writers of each record as the services store it.
template <class Base>
class RhDashboardRecords : public Base {
protected:
    using Base::set;
    using Base::world;
    // The base is a template parameter, so its members are not found by plain name; the using
    // lines above make world and set reachable.
    RhDashboardRecords() { world.clock.setNow(at(2026, 3, 18, 10)); }

    static QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
    QDateTime now() const { return world.clock.now(); }

    // A null salary leaves the key out altogether instead of storing null, and salaryKey puts the
    // amount under another name.
    void employee(const QString& id, const QString& status, const QString& shopId = QStringLiteral("B1"),
                  const docdb::Value& salary = docdb::Value(1500000), const QString& salaryKey = QStringLiteral("salaire_base")) {
        docdb::Map data{{"nom", "Employe " + id},
                        {"status", status},
                        {"boutique", docdb::Map{{"id", shopId}, {"entreprise", docdb::Map{{"id", "E1"}}}}},
                        {"entreprise", docdb::Map{{"id", "E1"}}}};
        if (!salary.isNull()) data.insert(salaryKey, salary);
        set("employes/" + id, data);
    }
    // Today's entry of the employee (none: an entry naming nobody).
    void entry(const QString& id, const std::optional<QString>& employerId, bool clockedIn = true,
               const QString& shopId = QStringLiteral("B1")) {
        // The day comes from the same clock as the dashboard's, so the entry falls on its today
        // whatever time a test sets.
        docdb::Map data{{"entreprise_id", "E1"}, {"date_only", HrDays::today(world.clock)}, {"boutique_id", shopId}};
        if (employerId) data.insert("employer_id", *employerId);
        // Not clocked in is stored as a null entree with the key present. Clocked in means one
        // hour ago, 09:00 at the fixture's starting time.
        data.insert("entree", clockedIn ? docdb::Value(now().addSecs(-3600)) : docdb::Value());
        set("pointages/" + id, data);
    }
    void absence(const QString& id, const QString& employerId, const QString& status, const QDateTime& debut, const QDateTime& fin,
                 bool withEmployee = true) {
        // The employee is named twice, by employer_id and by an embedded copy. withEmployee leaves
        // out only the copy.
        docdb::Map data{{"entreprise_id", "E1"}, {"employer_id", employerId}, {"status", status},
                        {"date_debut", debut}, {"date_fin", fin}, {"type", "maladie"}};
        if (withEmployee) data.insert("employer", docdb::Map{{"id", employerId}, {"nom", "Employe " + employerId}});
        set("absences/" + id, data);
    }
    void conge(const QString& id, const QString& statut, const std::optional<QString>& nom = QStringLiteral("Awa"),
               const QString& entreprise = QStringLiteral("E1")) {
        // The dates are fixed in April, after the fixture's day, so status, name and company are
        // what a test varies. No employer_id is written.
        docdb::Map data{{"entreprise_id", entreprise}, {"statut", statut}, {"type", "annuel"},
                        {"date_debut", at(2026, 4, 1)}, {"date_fin", at(2026, 4, 3)}};
        if (nom) data.insert("employer", docdb::Map{{"id", "x"}, {"nom", *nom}});
        set("conges/" + id, data);
    }
    // The period is the month as two digits, such as "02", with the year apart. The net is a free
    // value, so a test can store another kind than a number.
    void bulletin(const QString& id, const QString& employerId, int annee, const QString& periode, const docdb::Value& net = 1000000,
                  const QString& statut = QStringLiteral("brouillon")) {
        set("bulletins/" + id, docdb::Map{{"entreprise_id", "E1"}, {"employer_id", employerId}, {"annee", annee},
                                          {"periode", periode}, {"total_net", net}, {"statut", statut}});
    }
    // Each bonus belongs to e1; only the month and the amount vary.
    void prime(const QString& id, int annee, const QString& periode, const docdb::Value& montant) {
        set("primes/" + id, docdb::Map{{"entreprise_id", "E1"}, {"employer_id", "e1"}, {"annee", annee}, {"periode", periode},
                                       {"montant", montant}, {"statut", "accordee"}, {"type", "performance"}});
    }
    void contrat(const QString& id, const std::optional<QDateTime>& fin, bool actif = true, docdb::Map extra = {}) {
        docdb::Map data{{"entreprise_id", "E1"}, {"employer_id", "e1"}, {"actif", actif}, {"type_contrat", "CDD"}};
        // A contract without an end has no date_fin key at all.
        if (fin) data.insert("date_fin", *fin);
        // The extra fields go in last, so they replace the defaults above when they share a key.
        for (const auto& [k, v] : extra) data.insert(k, v);
        set("contrats_employes/" + id, data);
    }
};

using RhDashboardFixture = RhDashboardRecords<HrFixture>;
