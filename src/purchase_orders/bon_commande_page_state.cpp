/*
 * Holds the filters of the purchase-order list and derives from them both the paged list and a
 * live count per status. A filter setter stores its value and ends in requery(), directly or
 * through renewListKey(); that replaces the list's query, restarts the count listeners and emits
 * changed(). Status changes on an order also finish with such a reload. loadChoices() separately
 * reads the users and suppliers that the suggestion methods search.
 */
#include "purchase_orders/bon_commande_page_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "platform/key_value_store.h"
#include "session/view_type_choice.h"
#include "session/session_user_source.h"
#include "session/utilisateur_keys.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/supplier_error.h"

#include <QDebug>
#include <QPointer>
#include <QUuid>

namespace {

QString newListKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The enum's number is the slot in counts_, so every status needs a value within that container's
// bounds.
int countIndex(StatutBonCommande s) { return int(s); }

// An empty text matches every name, so the suggestion methods then return their full list.
bool nameContains(const QString& nom, const QString& text) { return nom.toLower().contains(text.toLower()); }

}  // namespace

BonCommandePageState::BonCommandePageState(PurchaseOrderSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), data_(sources.suppliers()), listKey_(newListKey()) {
    const std::optional<Utilisateur> user = sources_.session.user();
    // Without a signed-in user the grid is used.
    tableView_ = user && user->viewTypeBonCommande == UtilisateurDefaults::viewTable;
    const QDateTime now = sources_.clock.now();
    range_ = DateRange{now, now};  // the whole of today: the query compares day keys
    // Built after range_ is set because query() reads it; the other way round the first query
    // would not be limited to today.
    list_ = new QueryListModel(
        query(),
        [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            // Only the display role is answered, with the order's number; views get everything
            // else through orderAt().
            if (role == Qt::DisplayRole) return doc.data().value(QStringLiteral("numero")).toString();
            return {};
        },
        kPageSize, this);
    listenCounts();
}

BonCommandePageState::~BonCommandePageState() {
    // Stops the live counts with the page.
    for (docdb::ListenerRegistration& r : countListeners_) r.remove();
}

// Returns nothing both for a row outside the loaded ones and for a document that cannot be read,
// so callers must handle an empty answer even for a visible row.
std::optional<BonCommande> BonCommandePageState::orderAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return BonCommande::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qWarning().noquote() << "purchase order" << doc.id() << "unreadable:" << e.what();
        return std::nullopt;
    }
}

QString BonCommandePageState::title(bool withName) const {
    const QString base = AppTranslations::tr(QStringLiteral("purchase_orders"));
    // Without a date range the page name is returned whatever withName says; with one, withName
    // decides whether the name precedes the range.
    if (!range_) return base;
    const QString range = Dates::formatDateRange(range_->first, range_->second);
    return withName ? base + QStringLiteral(" — ") + range : range;
}

bool BonCommandePageState::canCreate() const { return sources_.session.can(UserAction::creerBonCommande); }

// More than a query: on mobile it switches the table off, so a later wide layout shows the grid.
// The flag is cleared before the signal, so a slot that calls this again does not emit a second
// time. The stored preference is not touched.
bool BonCommandePageState::showTable(bool mobile) {
    if (mobile && tableView_) {
        tableView_ = false;
        emit changed();
    }
    return tableView_ && !mobile;
}

void BonCommandePageState::toggleLayout() {
    tableView_ = !tableView_;
    // The view is told first, then the choice is stored for the user.
    emit changed();
    ViewTypeChoice::store(sources_.session, sources_.store, sources_.db, sources_.guard, UtilisateurKeys::viewTypeBonCommande,
                          &Utilisateur::viewTypeBonCommande, tableView_ ? UtilisateurDefaults::viewTable : UtilisateurDefaults::viewGrid);
}

void BonCommandePageState::setDateRange(std::optional<DateRange> range) {
    range_ = std::move(range);
    requery();
}

// Moves from the first day of the range, or from today without one, and always ends on a single
// day: a range of 3 to 9 March with days = 1 becomes the whole of 4 March.
void BonCommandePageState::updateDateRange(int days) {
    const QDateTime now = sources_.clock.now();
    const QDate day = (range_ ? range_->first : now).date().addDays(days);
    setDateRange(DateRange{QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(23, 59, 59))});
}

void BonCommandePageState::setNumeroText(const QString& text) {
    numero_ = text;
    renewListKey();
}

void BonCommandePageState::chooseStatut(StatutBonCommande statut) {
    statut_ = statut;
    renewListKey();
}

void BonCommandePageState::chooseUser(const Utilisateur& user) {
    // The id is what the query filters by; the name is kept as the field's text. The supplier
    // filter works the same way.
    userId_ = user.id;
    userText_ = user.nom;
    requery();
}

void BonCommandePageState::clearUser() {
    userId_.reset();
    userText_.clear();
    requery();
}

void BonCommandePageState::chooseFournisseur(const Fournisseur& fournisseur) {
    fournisseurId_ = fournisseur.id;
    fournisseurText_ = fournisseur.nom;
    renewListKey();
}

void BonCommandePageState::clearFournisseur() {
    fournisseurId_.reset();
    fournisseurText_.clear();
    renewListKey();
}

// Also drops the date range, so the list then covers all dates and not today as on opening. All
// fields are cleared before the single reload at the end; layout and filter panel stay as they
// are.
void BonCommandePageState::reset() {
    range_.reset();
    statut_.reset();
    userId_.reset();
    fournisseurId_.reset();
    numero_.clear();
    userText_.clear();
    fournisseurText_.clear();
    renewListKey();
}

int BonCommandePageState::activeFilters() const {
    // Each filter adds 1, so a range with a status gives 2. The range for today set on opening
    // counts as well.
    return int(range_.has_value()) + int(!numero_.trimmed().isEmpty()) + int(statut_.has_value()) + int(userId_.has_value()) +
           int(fournisseurId_.has_value());
}

void BonCommandePageState::toggleFilters() {
    filtersExpanded_ = !filtersExpanded_;
    emit changed();
}

std::vector<Utilisateur> BonCommandePageState::userSuggestions(const QString& text) const {
    std::vector<Utilisateur> out;
    for (const Utilisateur& u : users_)
        if (nameContains(u.nom, text)) out.push_back(u);
    return out;
}

std::vector<Fournisseur> BonCommandePageState::fournisseurSuggestions(const QString& text) const {
    std::vector<Fournisseur> out;
    for (const Fournisseur& f : fournisseurs_)
        if (nameContains(f.nom, text)) out.push_back(f);
    return out;
}

docdb::Query BonCommandePageState::query() const {
    std::optional<std::pair<QDate, QDate>> days;
    // Only the calendar days go into the query; the times in the range have no effect.
    if (range_) days = std::pair{range_->first.date(), range_->second.date()};
    const std::optional<QString> terme = numero_.isEmpty() ? std::nullopt : std::optional(numero_);
    return data_.paginate(shop_.id, fournisseurId_, statut_, days, terme, userId_);
}

// Uses the same filters as query() except the status, which comes from the argument, so choosing a
// status does not empty the other counts. A filter added to one method belongs in the other.
docdb::Query BonCommandePageState::countQuery(StatutBonCommande statut) const {
    std::optional<std::pair<QDate, QDate>> days;
    if (range_) days = std::pair{range_->first.date(), range_->second.date()};
    const std::optional<QString> terme = numero_.isEmpty() ? std::nullopt : std::optional(numero_);
    return data_.paginate(shop_.id, fournisseurId_, statut, days, terme, userId_);
}

const BonCommandePageState::Count& BonCommandePageState::count(StatutBonCommande statut) const { return counts_[size_t(countIndex(statut))]; }

void BonCommandePageState::listenCounts() {
    // The old listeners go first; otherwise an answer for the previous filters could overwrite the
    // new counts.
    for (docdb::ListenerRegistration& r : countListeners_) r.remove();
    countListeners_.clear();
    QPointer<BonCommandePageState> self(this);
    for (StatutBonCommande s : {StatutBonCommande::enAttente, StatutBonCommande::valide, StatutBonCommande::recu, StatutBonCommande::annule}) {
        const size_t i = size_t(countIndex(s));
        // Reset before subscribing, so an answer that arrives straight away is not wiped out.
        counts_[i] = Count{};
        countListeners_.push_back(countQuery(s).addSnapshotListener(
            [self, i](const docdb::QuerySnapshot& snap) {
                if (!self) return;
                self->counts_[i] = Count{false, false, qint64(snap.size())};
                emit self->countsChanged();
            },
            [self, i](const docdb::Error&) {
                if (!self) return;
                // An error gives a count of 0 with the second flag set, which tells it apart from
                // a true 0.
                self->counts_[i] = Count{false, true, 0};
                emit self->countsChanged();
            }));
    }
    // Announces the reset slots; each listener signals again when it answers.
    emit countsChanged();
}

void BonCommandePageState::requery() {
    list_->setQuery(query());
    listenCounts();
    emit changed();
}

void BonCommandePageState::renewListKey() {
    // Replaced before requery(), so slots on changed() see the new key together with the new
    // query.
    listKey_ = newListKey();
    requery();
}

// Takes the order by value because the coroutine outlasts the call that started it. A failure
// becomes a toast with the exception's text and a false result, not an exception for the caller.
QCoro::Task<bool> BonCommandePageState::changeStatut(BonCommande order, bool valider) {
    bool done = true;
    try {
        auto changing = valider ? data_.valider(order) : data_.annuler(order);
        co_await changing;
    } catch (const std::exception& e) {
        done = false;
        emit toast(false, QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, so the list is queried afresh in either case.
    renewListKey();
    co_return done;
}

QCoro::Task<bool> BonCommandePageState::valider(BonCommande order) {
    auto changing = changeStatut(std::move(order), true);
    co_return co_await changing;
}

QCoro::Task<bool> BonCommandePageState::annuler(BonCommande order) {
    auto changing = changeStatut(std::move(order), false);
    co_return co_await changing;
}

QCoro::Task<void> BonCommandePageState::loadChoices() {
    QPointer<BonCommandePageState> self(this);
    std::vector<Utilisateur> users;
    std::vector<Fournisseur> fournisseurs;
    // Users and suppliers have separate try blocks, so a failed read of one still lets the other
    // be offered. Unreadable single documents are skipped.
    try {
        auto reading = getQueryOfflineSafe(sources_.guard, Utilisateur::paginate(sources_.db, shop_));
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            try {
                users.push_back(Utilisateur::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "purchase orders: the shop's users unread:" << e.what();
    }
    try {
        auto reading = getQueryOfflineSafe(sources_.guard, FournisseurData(sources_.suppliers()).paginate(shop_.id));
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            try {
                fournisseurs.push_back(Fournisseur::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "purchase orders: the shop's suppliers unread:" << e.what();
    }
    if (!self) co_return;
    // An empty or failed read keeps the earlier choices, so calling this again while a read fails
    // does not blank the suggestions.
    if (!users.empty()) users_ = std::move(users);
    if (!fournisseurs.empty()) fournisseurs_ = std::move(fournisseurs);
    emit choicesLoaded();
}
