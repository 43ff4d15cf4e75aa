#pragma once

#include "docdb/database.h"
#include "orders/customer.h"
#include "restaurant/restaurant_floor.h"
#include "selling/selling_types.h"
#include "session/boutique.h"

#include <QObject>
#include <QStringList>

#include <optional>

class CountryDetector;
class SessionUserSource;
class WriteGuardService;

// The table, server and customer choice of a new restaurant order, step by step: table, then
// server (not for a signed-in server, who serves the order), then an optional customer.
class TableAssignmentState : public QObject {
    Q_OBJECT
public:
    // The signed-in user of session, read once: a server serves the order.
    // country: the customer registration's phone field; it outlives the state.
    TableAssignmentState(Boutique boutique, docdb::Database db, WriteGuardService& guard, const SessionUserSource& session,
                         CountryDetector& country,
                         QObject* parent = nullptr);

    bool signedInServer() const { return signedInServer_; }
    int step() const { return step_; }
    int lastStep() const { return signedInServer_ ? 1 : 2; }
    enum class Kind { table, server, client };
    Kind kindOf(int step) const;
    Kind current() const { return kindOf(step_); }
    // The markers of the header, and the current step's title and subtitle (translation keys).
    QStringList stepLabels() const;
    QString titleKey() const;
    QString subtitleKey() const;
    QString nextKey() const { return step_ == lastStep() ? QStringLiteral("finish") : QStringLiteral("next"); }

    // The floor plan as it arrives; none while it loads.
    void setFloorPlan(RestaurantFloor::FloorPlan plan);
    void setFloorPlanFailed();
    const std::optional<RestaurantFloor::FloorPlan>& floorPlan() const { return plan_; }
    bool floorPlanFailed() const { return failed_; }
    void setServers(std::optional<QList<Utilisateur>> servers);
    const std::optional<QList<Utilisateur>>& servers() const { return servers_; }
    const Boutique& boutique() const { return boutique_; }
    // Where the customer picker finds and registers customers.
    const docdb::Database& db() const { return db_; }
    WriteGuardService& guard() const { return guard_; }
    const SessionUserSource& session() const { return session_; }
    CountryDetector& country() const { return country_; }
    const QString& boutiqueId() const { return boutique_.id; }

    void pickTable(const TableSection& table);
    void pickServer(const Utilisateur& server);
    // None when the customer picker was cleared.
    void pickClient(std::optional<Customer> client);
    const std::optional<TableSection>& table() const { return table_; }
    const std::optional<Utilisateur>& server() const { return server_; }
    const std::optional<Customer>& client() const { return client_; }

    // Next on the last step finishes: true.
    bool next();
    void back();
    RestaurantAssignment result(bool userClose) const;

signals:
    void changed();

private:
    Boutique boutique_;
    docdb::Database db_;
    WriteGuardService& guard_;
    const SessionUserSource& session_;
    CountryDetector& country_;
    bool signedInServer_ = false;
    int step_ = 0;
    std::optional<RestaurantFloor::FloorPlan> plan_;
    bool failed_ = false;
    std::optional<QList<Utilisateur>> servers_;
    std::optional<TableSection> table_;
    std::optional<Utilisateur> server_;
    std::optional<Customer> client_;
};
