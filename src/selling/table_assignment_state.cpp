/*
 * Takes a new restaurant order through its choices with a step index that kindOf turns into a
 * table, server or client page. Picking a table or a server stores it and jumps to the step after
 * it, while next and back move the index and leave the picks alone. Whatever alters the state
 * emits changed, so a view only has to read the getters again. At the end result packs the picks
 * for the caller.
 */
#include "selling/table_assignment_state.h"

#include "session/session_user_source.h"

TableAssignmentState::TableAssignmentState(Boutique boutique, docdb::Database db, WriteGuardService& guard,
                                           const SessionUserSource& session, CountryDetector& country, QObject* parent)
    : QObject(parent), boutique_(std::move(boutique)), db_(std::move(db)), guard_(guard), session_(session), country_(country) {
    const auto user = session.user();
    signedInServer_ = user && user->isServeur();
    // Filling server_ here lets result carry a server although the server page is skipped.
    if (signedInServer_) server_ = *user;
}

// For a signed-in server step 1 is already the client page; for others it is the server page and 2
// is the client. Negative steps count as table, steps past the end as client.
TableAssignmentState::Kind TableAssignmentState::kindOf(int step) const {
    if (step <= 0) return Kind::table;
    if (step == 1 && !signedInServer_) return Kind::server;
    return Kind::client;
}

QStringList TableAssignmentState::stepLabels() const {
    if (signedInServer_) return {QStringLiteral("choose_table"), QStringLiteral("client_optional")};
    return {QStringLiteral("choose_table"), QStringLiteral("select_server"), QStringLiteral("client_optional")};
}

QString TableAssignmentState::titleKey() const {
    switch (current()) {
    case Kind::table: return QStringLiteral("choose_table");
    case Kind::server: return QStringLiteral("select_server");
    case Kind::client: break;
    }
    return QStringLiteral("client_optional");
}

QString TableAssignmentState::subtitleKey() const {
    switch (current()) {
    case Kind::table: return QStringLiteral("select_table_for_order");
    case Kind::server: return QStringLiteral("who_will_serve_table");
    case Kind::client: break;
    }
    return QStringLiteral("associate_existing_client");
}

void TableAssignmentState::setFloorPlan(RestaurantFloor::FloorPlan plan) {
    plan_ = std::move(plan);
    emit changed();
}

void TableAssignmentState::setFloorPlanFailed() {
    failed_ = true;
    emit changed();
}

void TableAssignmentState::setServers(std::optional<QList<Utilisateur>> servers) {
    servers_ = std::move(servers);
    emit changed();
}

void TableAssignmentState::pickTable(const TableSection& table) {
    table_ = table;
    step_ = 1;
    emit changed();
}

void TableAssignmentState::pickServer(const Utilisateur& server) {
    // With a signed-in server the last step is 1, so going to 2 below would leave the range.
    if (signedInServer_) return;
    server_ = server;
    step_ = 2;
    emit changed();
}

void TableAssignmentState::pickClient(std::optional<Customer> client) {
    client_ = std::move(client);
    emit changed();
}

// On the last step nothing moves and changed is not emitted. With three pages, calls from step 0
// return false, false, then true.
bool TableAssignmentState::next() {
    if (step_ >= lastStep()) return true;
    ++step_;
    emit changed();
    return false;
}

void TableAssignmentState::back() {
    if (step_ == 0) return;
    --step_;
    emit changed();
}

RestaurantAssignment TableAssignmentState::result(bool userClose) const {
    RestaurantAssignment r;
    if (table_) r.table = table_->toJson();
    r.serveur = server_;
    r.client = client_;
    r.userClose = userClose;
    return r;
}
