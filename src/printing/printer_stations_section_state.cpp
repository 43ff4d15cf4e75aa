/*
 * Keeps a copy of the stored printer stations for a panel to list, and carries out the changes
 * asked for there. Each change goes to the store first; when that succeeds the host is told, the
 * copy is read again and the view is notified. A change that throws is logged and reported by
 * message key, and the copy stays as it was. Assigning a new station stores nothing here: the role
 * and label are only passed on by signal.
 */
#include "printing/printer_stations_section_state.h"

#include "catalogue/categorie.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "printing/printer_config_store.h"
#include "session/session_user_source.h"

#include <QDebug>

#include <algorithm>

// The guard and the session are held by reference and must outlive this object. The changed() sent
// by this first reload comes before anyone can connect, so a view reads stations() itself at the
// start.
PrinterStationsSectionState::PrinterStationsSectionState(PrinterConfigStore stations, docdb::Database db, WriteGuardService& guard,
                                                         const SessionUserSource& session,
                                                         std::optional<PrinterRole> pendingRole, QObject* parent)
    : QObject(parent), store_(stations), db_(std::move(db)), guard_(guard), session_(session), pendingRole_(pendingRole) {
    reload();
}

// Reads the store again and sends changed() even when the role is the same.
void PrinterStationsSectionState::setPendingRole(std::optional<PrinterRole> role) {
    pendingRole_ = role;
    reload();
}

void PrinterStationsSectionState::reload() {
    stations_ = store_.getAll();
    emit changed();
}

QString PrinterStationsSectionState::labelPrefill(PrinterRole role) {
    return PrinterRoles::isKitchen(role) ? PrinterRoles::label(role) : QString();
}

// "  Bar " gives "Bar"; "   " gives none, just like a cancelled dialog.
std::optional<QString> PrinterStationsSectionState::finalLabel(const std::optional<QString>& typed) {
    if (!typed) return std::nullopt;
    const QString t = typed->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

void PrinterStationsSectionState::requestAssign(PrinterRole role, const std::optional<QString>& typed) {
    emit assignRequested(role, finalLabel(typed));
}

bool PrinterStationsSectionState::storeChange(const std::function<void()>& change, const char* what,
                                              const QString& messageKey) {
    try {
        change();
    } catch (const std::exception& e) {
        qWarning().noquote() << "printer stations:" << what << "failed" << e.what();
        emit failed(messageKey);
        return false;
    }
    // Sent before the reload, so a directly connected handler still sees the old list in
    // stations(); the new one is there when changed() arrives.
    emit stationsChanged();
    reload();
    return true;
}

bool PrinterStationsSectionState::removeStation(const QString& id) {
    return storeChange([&] { store_.removeStation(id); }, "removal", QStringLiteral("printer_station_remove_error"));
}

// An empty list means the shop has no categories, none means the reading failed. This object must
// outlive the task, since its members and signals are used along the way.
QCoro::Task<std::optional<QList<PrinterStationsSectionState::Category>>> PrinterStationsSectionState::loadCategories() {
    QList<Category> out;
    try {
        const std::optional<Utilisateur> me = session_.user();
        const QString shopId = me ? records::textForm(me->boutique.value(QStringLiteral("id"))).value_or(QString()) : QString();
        // Thrown into the catch below, so a missing user or shop is logged and reported like a
        // failed query.
        if (shopId.isEmpty()) throw std::runtime_error("no shop for the session user");
        auto reading = getQueryOfflineSafe(guard_, Categorie::get(db_, shopId));
        const docdb::QuerySnapshot snap = co_await reading;
        // A category without a name stays in the list with an empty one, so it can still be ticked
        // by its id.
        for (const docdb::DocumentSnapshot& doc : snap.docs())
            out.append({doc.id(), records::textOr(doc.data(), CategorieKeys::nom, QString())});
    } catch (const std::exception& e) {
        qWarning().noquote() << "printer stations: categories not loaded" << e.what();
        emit failed(QStringLiteral("printer_categories_load_error"));
        co_return std::nullopt;
    }
    co_return out;
}

// A set has no fixed order; sorting makes the same selection store the same list. The whole
// station passed in is written, not just its categories, so pass a current one.
bool PrinterStationsSectionState::saveCategories(const PrinterStation& station, const QSet<QString>& selection) {
    QStringList ids(selection.begin(), selection.end());
    std::sort(ids.begin(), ids.end());
    return storeChange([&] { store_.saveStation(station.copyWith(ids)); }, "save", QStringLiteral("printer_station_save_error"));
}

// Choosing the standard page stores it by name, so the station no longer counts as having none.
bool PrinterStationsSectionState::saveCodePage(const PrinterStation& station, EscPos::CodePage page) {
    PrinterStation changed = station;
    changed.codePage = page;
    return storeChange([&] { store_.updateStation(changed); }, "save", QStringLiteral("printer_station_save_error"));
}

// One entry for each offered page and none skipped, so a position in this list is the same
// position in offered().
QStringList PrinterStationsSectionState::codePageChoices() {
    QStringList out;
    for (EscPos::CodePage page : EscPos::CodePages::offered()) {
        const QString label = EscPos::CodePages::label(page);
        out << (page == EscPos::CodePages::standard
                    ? trParams(QStringLiteral("printer_code_page_default"), {{QStringLiteral("page"), label}})
                    : label);
    }
    return out;
}

// Falls back to the same page as ticketFormatFromStation, so the card names the one its tickets
// are encoded in.
QString PrinterStationsSectionState::codePageLine(const PrinterStation& station) {
    const EscPos::CodePage page = station.codePage.value_or(EscPos::CodePages::standard);
    return trParams(QStringLiteral("printer_code_page"), {{QStringLiteral("page"), EscPos::CodePages::label(page)}});
}
