/*
 * Keeps the kitchen screen's tickets in step with a shared state file. open loads the settings and
 * sets up two triggers, a folder watcher and a repeating timer, that both lead to refresh, which
 * reads the file again and emits changed. The user's actions go through the kitchen service and
 * then refresh, so the list comes from the file and is never edited here. Call open first: the
 * station filter and the ticket views depend on the settings it loads.
 */
#include "restaurant/kitchen_display_page_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "platform/dorvik_shared_storage.h"
#include "platform/shared_files_watcher.h"
#include "printing/printer_config_store.h"
#include "restaurant/kitchen_display_service.h"
#include "restaurant/kitchen_display_state_keys.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "restaurant/kitchen_tickets.h"
#include "restaurant/table_section.h"

#include <QDebug>

namespace KT = KitchenTicketKeys;
using docdb::Map;
using docdb::Value;

namespace {

// Numbers become text, so an id stored as 7 equals one stored as "7". Any other kind of value
// reads as empty.
QString textOf(const Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// One matching line is enough; a ticket without lines belongs to no station.
bool hasLineFor(const Map& ticket, const QString& stationId) {
    for (const Value& line : ticket.value(KT::lines).toArray())
        if (line.isMap() && textOf(line.toMap().value(KT::Line::stationId)) == stationId) return true;
    return false;
}

}  // namespace

// In the order in which advance moves a ticket.
const QStringList& KitchenDisplayPageState::statuses() {
    static const QStringList s{KT::Status::pending, KT::Status::preparing, KT::Status::done};
    return s;
}

KitchenDisplayPageState::KitchenDisplayPageState(KitchenDisplaySources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {}

KitchenDisplayPageState::~KitchenDisplayPageState() = default;

void KitchenDisplayPageState::open() {
    settings_ = KitchenDisplaySettings::load(sources_.storage);
    stations_ = PrinterConfigStore(sources_.store).kitchenStations();
    if (const std::optional<Boutique> shop = sources_.kitchen->currentAuthBoutique()) sources_.kitchen->ensureRemoteSync(*shop);
    // Another process's write shows at once, not at the next tick; the poll stays for folders
    // that send no notices.
    try {
        // Owned by this object. If it cannot be made, the exception is caught below and the timer
        // alone keeps the screen up to date.
        watcher_ = new platform::SharedFilesWatcher(sources_.storage.sharedDirectory(), sources_.clock, this);
        connect(watcher_, &platform::SharedFilesWatcher::changed, this, [this](const QString& name) {
            // The watcher reports every file of the shared folder by name; only the state file
            // holds tickets.
            if (name == KitchenDisplayStateKeys::file) refresh();
        });
    } catch (const std::exception& e) {
        qWarning() << "kitchen display: the shared folder is not watched:" << e.what();
    }
    refresh();
    schedule();
}

void KitchenDisplayPageState::schedule() {
    // A single shot set again after each refresh: the next wait starts when the read is over, so
    // slow reads cannot pile up.
    timer_ = sources_.clock.singleShot(kRefreshMs, [this] {
        refresh();
        schedule();
    });
}

void KitchenDisplayPageState::refresh() {
    using State = platform::SharedJsonRead::State;
    const platform::SharedJsonRead read = sources_.kitchen->readStateFile();
    // A missing file means no tickets and empties the list. In any other state but a readable
    // object, the last tickets stay and only the flag changes.
    if (read.state == State::missing || read.state == State::object) {
        tickets_.clear();
        if (read.state == State::object)
            for (const Value& t : KitchenTickets::ticketsOf(read.object))
                if (t.isMap()) tickets_.push_back(t.toMap());
        unreadable_ = false;
    } else {
        // Half a companion's write, or a newer program's: the next read may do better.
        unreadable_ = true;
    }
    // Emitted after a failed read too, so that the screen can show the unreadable state.
    emit changed();
}

// The file's order is kept. A ticket that passes the station filter is returned whole, with the
// other stations' lines; with station labels off, a selected station is ignored.
std::vector<Map> KitchenDisplayPageState::byStatus(const QString& status) const {
    const bool filter = settings_.showStationLabels() && selected_;
    std::vector<Map> out;
    for (const Map& t : tickets_) {
        if (KitchenTickets::statusOf(Value(t)) != status) continue;
        if (filter && !hasLineFor(t, *selected_)) continue;
        out.push_back(t);
    }
    return out;
}

bool KitchenDisplayPageState::showStationChips() const { return settings_.showStationLabels() && !stations_.isEmpty(); }

// No station lifts the filter. The tickets are already in memory, so the file is not read again.
void KitchenDisplayPageState::selectStation(std::optional<QString> stationId) {
    selected_ = std::move(stationId);
    emit changed();
}

bool KitchenDisplayPageState::canManageTickets() const { return sources_.kitchen->mayManageTickets(); }

// Moves one step, pending to preparing or preparing to done. A ticket in another status is not
// written, but the list is still refreshed. The step is taken from the status of the ticket passed
// in, not from a new read.
void KitchenDisplayPageState::advance(const Map& ticket) {
    if (!canManageTickets()) return;
    const QString id = KitchenTickets::idOf(Value(ticket));
    if (id.isEmpty()) return;
    const QString status = KitchenTickets::statusOf(Value(ticket));
    if (status == KT::Status::pending) sources_.kitchen->updateTicketStatus(id, KT::Status::preparing);
    else if (status == KT::Status::preparing) sources_.kitchen->updateTicketStatus(id, KT::Status::done);
    refresh();
}

void KitchenDisplayPageState::dismiss(const Map& ticket) {
    if (!canManageTickets()) return;
    const QString id = KitchenTickets::idOf(Value(ticket));
    // Without an id the service could not tell which ticket is meant.
    if (id.isEmpty()) return;
    sources_.kitchen->dismissTicket(id);
    refresh();
}

void KitchenDisplayPageState::clearDone() {
    // The right is checked again at the action itself, so it holds even if a button was left
    // enabled.
    if (!canManageTickets()) return;
    sources_.kitchen->clearDoneTickets();
    refresh();
}

// Turns a stored ticket into texts ready to show: numero 12 gives "#12" and a missing one a dash.
// Absent fields become empty texts.
KitchenTicketView KitchenDisplayPageState::viewOf(const Map& ticket) const {
    KitchenTicketView v;
    v.id = KitchenTickets::idOf(Value(ticket));
    const QString numero = textOf(ticket.value(KT::numero));
    v.heading = numero.isEmpty() ? QStringLiteral("—") : QStringLiteral("#") + numero;
    v.course = textOf(ticket.value(KT::course));
    if (const QString table = textOf(ticket.value(KT::table)); !table.isEmpty())
        v.table = AppTranslations::trParams(QStringLiteral("kitchen_display_table"),
                                            {{QStringLiteral("table"), TableSection::nameAfterTableWord(table)}});
    v.serveur = textOf(ticket.value(KT::serveur));
    for (const Value& l : ticket.value(KT::lines).toArray()) {
        if (!l.isMap()) continue;
        const Map& line = l.toMap();
        const QString quantity = textOf(line.value(KT::Line::quantite));
        // A line without a quantity is shown as 1, and the station's name is left empty when
        // labels are off.
        v.lines.push_back({quantity.isEmpty() ? QStringLiteral("1") : quantity, textOf(line.value(KT::Line::nom)),
                           textOf(line.value(KT::Line::note)),
                           settings_.showStationLabels() ? textOf(line.value(KT::Line::stationName)) : QString()});
    }
    return v;
}
