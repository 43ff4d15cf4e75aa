#pragma once

#include "kept_stores.h"

#include "docdb/value.h"
#include "hr/hr_sources.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>

// The HR benches' company: enterprise "E1" of 5 shops and 500 active employees with their March
// time entries, bonuses, absence, leave and validated January and February payslips, kept in
// the build folder on the engine and in raw SQLite. March itself is left unpaid.
namespace hrbench {

inline constexpr int kEmployees = 500;
inline constexpr int kShops = 5;
inline constexpr int kEntries = 22;
inline constexpr int kYear = 2026;
inline constexpr int kVersion = 2;
inline const QString kEntreprise = QStringLiteral("E1");
inline const QString kMarch = QStringLiteral("03");

QString employeeId(int i);
QDateTime marchDay(int d);
QDateTime monthStart();
QDateTime monthEnd();

void exec(sqlite3* db, const char* sql);
inline QByteArray utf8(const QString& s) { return s.toUtf8(); }
QByteArray json(const docdb::Map& m);

// A prepared statement with its text parameters bound in order, stepped by the caller.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& text(int i, const QByteArray& v);
    Stmt& integer(int i, qint64 v);
    Stmt& real(int i, double v);
    bool row();
    void run();
    void reset();
    qint64 colInt(int c) const;
    double colReal(int c) const;
    QByteArray colText(int c) const;

private:
    sqlite3_stmt* s_ = nullptr;
};

class BenchPayrollRights : public RolePermissions {
public:
    bool can(UserAction, const QString&, bool, const std::optional<QString>&) const override { return true; }
};

// The kept stores opened (made on the first run), the engine's checked and in use by the
// process, an HR user of the company signed in. One per process.
struct Fixture {
    bench::KeptStores kept;
    BenchPayrollRights rights;
    FixedSessionUserSource session;
    Fixture();
    HrSources sources();
    static Fixture& get();
};

// The month as it was before a run: March's payslips gone, their bonuses granted again, on both
// sides.
void undoMarch();

}  // namespace hrbench
