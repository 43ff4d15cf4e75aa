/*
 * Builds and stores payroll records for tests: employees, bonuses, absences, leave, time entries
 * and payslips, all in the shape the services read. The helpers write straight to the database, so
 * no service rule checks what a test seeds. Their defaults agree with each other: employee e1,
 * company E1, year 2025 and, for bonuses, period 03, so a test states just what differs. The
 * generator and payslip services are built from the same sources and see the seeded documents.
 */
#pragma once

#include "employer_fixture.h"

#include "hr/bulletin.h"
#include "hr/bulletin_generator_service.h"
#include "hr/bulletin_service.h"
#include "hr/employer.h"
#include "hr/hr_days.h"
#include "hr/ligne_bulletin.h"

#include <optional>

// The HR fixture with the payroll's services and the month's records seeded as their writers
// store them, the clock in April 2025.
class PayrollFixture : public HrFixture {
protected:
    // Early April makes March the month just ended, which matches the default period of the
    // bonuses.
    PayrollFixture() { world.clock.setNow(QDateTime(QDate(2025, 4, 2), QTime(10, 0))); }

    static QDateTime day(int month, int d, int year = 2025) { return QDateTime(QDate(year, month, d), QTime(0, 0)); }

    // Awa's file with this base salary and these pay fields, under id.
    static Employer employee(qint64 base, const docdb::Map& extra = {}, const QString& id = QStringLiteral("e1")) {
        docdb::Map data = awa(id).data;
        data.insert("salaire_base", base);
        for (const auto& [key, value] : extra) data.insert(key, value);
        return Employer::fromJson(id, data);
    }
    // employee() builds an object in memory. A test whose code looks the employee up in the
    // database has to store it here as well.
    void storeEmployee(const Employer& e) { set("employes/" + e.id, e.toJson()); }

    void bonus(const QString& id, qint64 montant, const QString& statut, const QString& employer = QStringLiteral("e1"),
               const QString& periode = QStringLiteral("03")) {
        set("primes/" + id, docdb::Map{{"employer", awa(employer).embedded()}, {"employer_id", employer}, {"entreprise_id", "E1"},
                                       {"type", "performance"}, {"montant", montant}, {"statut", statut},
                                       {"periode", periode}, {"annee", 2025}});
    }
    // The state goes under "status" here, while leave and bonuses keep theirs under "statut".
    // Mixing the two keys up would seed a record without a state.
    void absence(const QString& id, const QString& type, const QDateTime& from, const QDateTime& to,
                 const QString& status = QStringLiteral("approuve"), const QString& employer = QStringLiteral("e1")) {
        set("absences/" + id, docdb::Map{{"employer", awa(employer).embedded()}, {"employer_id", employer}, {"entreprise_id", "E1"},
                                         {"date_debut", docdb::Value(from)}, {"date_fin", docdb::Value(to)}, {"type", type},
                                         {"status", status}});
    }
    // Without a count of working days the key is still written, holding null, so the test covers a
    // record where the number was never worked out.
    void leave(const QString& id, const QDateTime& from, const QDateTime& to, std::optional<qint64> joursOuvres = std::nullopt,
               const QString& employer = QStringLiteral("e1")) {
        set("conges/" + id, docdb::Map{{"employer", awa(employer).embedded()}, {"employer_id", employer}, {"entreprise_id", "E1"},
                                       {"date_debut", docdb::Value(from)}, {"date_fin", docdb::Value(to)}, {"type", "paye"},
                                       {"statut", "approuve"},
                                       {"nb_jours_ouvres", joursOuvres ? docdb::Value(*joursOuvres) : docdb::Value()}});
    }
    // A validated entry from 08:00 lasting hours on that day.
    void entry(const QString& id, const QDateTime& on, int hours, const QString& employer = QStringLiteral("e1")) {
        // 8 * 3600 seconds after midnight is 08:00. With hours 8 the exit is 16:00 the same day;
        // with no break the whole 8 hours count.
        const QDateTime in = on.addSecs(8 * 3600);
        set("pointages/" + id, docdb::Map{{"employer_id", employer},  {"entreprise_id", "E1"},
                                          {"date_only", docdb::Value(HrDays::dayStart(in))}, {"source", "manuel"},
                                          {"entree", docdb::Value(in)}, {"sortie", docdb::Value(in.addSecs(hours * 3600))},
                                          {"pause_minutes", 0},       {"valide", true}});
    }
    // A payslip as the generator stores it, with only its totals' net.
    void payslip(const QString& id, const QString& employer, const QString& periode, double net, const QString& statut,
                 const docdb::Value& entreprise = docdb::Value("E1"), int annee = 2025) {
        set("bulletins/" + id, docdb::Map{{"employe", awa(employer).embedded()}, {"employer_id", employer}, {"entreprise_id", entreprise},
                                          {"periode", periode}, {"annee", annee}, {"date_bulletin", docdb::Value(day(4, 1))},
                                          {"lignes", docdb::Array{}}, {"total_brut", net}, {"total_net", net},
                                          {"total_retenues", 0}, {"statut", statut}});
    }
    // The year passed to the parser is the one payslip() stores by default. A test that seeds
    // another year should not read it back through this helper.
    Bulletin payslipAt(const QString& id) { return Bulletin::fromJson(id, stored("bulletins/" + id), 2025); }
    QString statutOf(const QString& bonus) { return stored("primes/" + bonus).value("statut").toString(); }

    // Member initialisers run before the constructor's body, so both services are built before the
    // clock is set to April. Their construction must not depend on that date.
    BulletinGeneratorService generator{sources()};
    BulletinService bulletins{sources()};
};
