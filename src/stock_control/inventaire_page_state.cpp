/*
 * Runs one shop's inventory history as a live paged query, plus coroutines for the users, a large
 * count's lines, the save and the deletion. Each filter change ends in requery(), which rebuilds
 * the query from shop_, range_ and userId_ and then announces it; setting those members without it
 * would leave the list on the old filter. Counts are parsed from their snapshots when a row is
 * drawn or opened, so selected_ is the one parsed copy kept. After a co_await the page may be
 * gone, so each coroutine checks a QPointer before it touches a member or emits.
 */
#include "stock_control/inventaire_page_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "session/session_user_source.h"
#include "session/utilisateur_keys.h"
#include "session/view_type_choice.h"
#include "stock_control/inventaire_presentation.h"
#include "stock_control/inventaire_rights.h"
#include "stock_control/inventaire_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

namespace {
Q_LOGGING_CATEGORY(lcInventairePage, "dorvik.stock_control.inventaire_page")

QString inventairePageListKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Parses the whole document and discards the result, since the question is only whether fromJson
// throws. The list uses this as its local test, so one malformed document costs a log line instead
// of the page.
bool inventaireReadable(const docdb::DocumentSnapshot& doc) {
    try {
        (void)Inventaire::fromJson(doc.id(), doc.data());
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcInventairePage).noquote() << "inventory" << doc.id() << "unreadable, left out:" << e.what();
        return false;
    }
}
}  // namespace

InventairePageState::InventairePageState(StockControlSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), listKey_(inventairePageListKey()) {
    const std::optional<Utilisateur> user = sources_.session.user();
    // The table is the default: no signed-in user, or a stored choice other than viewGrid, gives
    // true.
    tableView_ = !(user && user->viewTypeInventaire == UtilisateurDefaults::viewGrid);
    const QDateTime now = sources_.clock.now();
    range_ = DateRange{now, now};  // the whole of today: the query compares day keys
    // query() reads range_ at this point, so the range has to be set before the list is built. The
    // page is the list's parent and deletes it.
    list_ = new QueryListModel(
        query(),
        [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            // A row is one line of text made of the card's lines; the other roles get an invalid
            // QVariant. The parse is guarded again here so that an exception never leaves the
            // callback.
            if (role != Qt::DisplayRole) return {};
            try {
                return InventairePresentation::cardLines(Inventaire::fromJson(doc.id(), doc.data())).join(QStringLiteral(" · "));
            } catch (const std::exception&) {
                return {};
            }
        },
        kPageSize, this);
    list_->setLocalTest(inventaireReadable);
}

InventairePageState::~InventairePageState() = default;

std::optional<Inventaire> InventairePageState::inventaireAt(int row) const {
    // A view may ask with -1 or with a row that has just left the live list, so both ends are
    // checked before the document is fetched.
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Inventaire::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;  // the local test already logged it
    }
}

bool InventairePageState::canCount() const { return InventaireRights::peutCompter(sources_.session); }
bool InventairePageState::canDelete() const { return InventaireRights::peutSupprimer(sources_.session); }

void InventairePageState::toggleView() {
    // Flipped before the store, which saves the new layout: from the table, tableView_ becomes
    // false and viewGrid is what is kept.
    tableView_ = !tableView_;
    ViewTypeChoice::store(sources_.session, sources_.store, sources_.db, sources_.guard, UtilisateurKeys::viewTypeInventaire,
                          &Utilisateur::viewTypeInventaire, tableView_ ? UtilisateurDefaults::viewTable : UtilisateurDefaults::viewGrid);
    renewListKey();
}

void InventairePageState::setDateRange(std::optional<DateRange> range) {
    range_ = std::move(range);
    requery();
}

void InventairePageState::updateDateRange(int days) {
    // Counts from the start of the range, so several days collapse into one: with 3 to 9 March and
    // days = 1, the result is 4 March alone. Negative days go back.
    const QDate day = (range_ ? range_->first : sources_.clock.now()).date().addDays(days);
    setDateRange(DateRange{QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(23, 59, 59))});
}

void InventairePageState::chooseUser(const Utilisateur& user) {
    userId_ = user.id;
    userText_ = user.nom;
    requery();
}

void InventairePageState::clearUser() {
    userId_.reset();
    userText_.clear();
    requery();
}

void InventairePageState::refresh() {
    // The filters are cleared directly rather than through setDateRange() and clearUser(), each of
    // which would run its own query; renewListKey() then runs a single one.
    range_.reset();
    userId_.reset();
    userText_.clear();
    renewListKey();
}

void InventairePageState::renewListKey() {
    // Changed before requery(), whose changed() signal lets listeners read listKey(); the other
    // way round they would see the old key.
    listKey_ = inventairePageListKey();
    requery();
}

QString InventairePageState::heading() const {
    const QString base = AppTranslations::tr(QStringLiteral("inventory_history"));
    if (!range_) return base;
    return base + QLatin1Char(' ') + Dates::formatDateRange(range_->first, range_->second);
}

// A linear, case-insensitive search of users_, empty until loadUsers() has succeeded. An empty
// text is contained in every name, so it returns all the users.
std::vector<Utilisateur> InventairePageState::userSuggestions(const QString& text) const {
    std::vector<Utilisateur> out;
    for (const Utilisateur& u : users_)
        if (u.nom.contains(text, Qt::CaseInsensitive)) out.push_back(u);
    return out;
}

// Gathers into a local vector and replaces users_ only at the end, so a failed read never leaves a
// half-filled list. One unreadable user is skipped by the inner try, while a failure of the read
// itself ends in the outer one.
QCoro::Task<void> InventairePageState::loadUsers() {
    QPointer<InventairePageState> self(this);
    std::vector<Utilisateur> users;
    try {
        auto reading = getQueryOfflineSafe(sources_.guard, Utilisateur::paginate(sources_.db, shop_));
        const docdb::QuerySnapshot snap = co_await reading;
        const std::vector<docdb::DocumentSnapshot> docs = snap.docs();
        for (const docdb::DocumentSnapshot& d : docs) {
            try {
                users.push_back(Utilisateur::fromJson(d.id(), d.data()));
            } catch (const std::exception& e) {
                qCWarning(lcInventairePage).noquote() << "user" << d.id() << "unreadable:" << e.what();
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcInventairePage).noquote() << "the shop's users unread:" << e.what();
    }
    // An empty vector stands for a failed read as well as for no readable user; both stop here,
    // without usersLoaded() and without adding the signed-in user.
    if (!self || users.empty()) co_return;
    // A user bound to no shop (the owner) is in no shop's list, yet counts too.
    const std::optional<Utilisateur> me = sources_.session.user();
    if (me && me->boutique.isEmpty()) {
        // The signed-in user may already be in the list, and a second entry would show him twice
        // in the suggestions.
        bool listed = false;
        for (const Utilisateur& u : users) listed = listed || u.id == me->id;
        if (!listed) users.push_back(*me);
    }
    users_ = std::move(users);
    emit usersLoaded();
}

// The selection is shown at once with the lines at hand. A positive lignesDocuments means further
// lines are stored apart, and their reading continues in the background and signals a second time.
void InventairePageState::select(const Inventaire& inventaire) {
    selected_ = inventaire;
    emit selectionChanged();
    if (inventaire.lignesDocuments > 0) runInBackground(readAllLines(inventaire));
}

QCoro::Task<void> InventairePageState::readAllLines(Inventaire inventaire) {
    QPointer<InventairePageState> self(this);
    // Copied before the count is moved into withAllLines(); the id is still needed afterwards, to
    // compare with the selection and for the log.
    const QString id = inventaire.id;
    try {
        auto reading = InventaireService::withAllLines(sources_.db, sources_.guard, std::move(inventaire));
        Inventaire whole = co_await reading;
        // Shown only while it is still the one selected.
        if (!self || !selected_ || selected_->id != id) co_return;
        selected_ = std::move(whole);
        emit selectionChanged();
    } catch (const std::exception& e) {
        qCWarning(lcInventairePage).noquote() << "inventory" << id << "shown with its first lines, the others unread:" << e.what();
    }
}

void InventairePageState::clearSelection() {
    // Without a selection there is no signal, so calling it twice is harmless to listeners.
    if (!selected_) return;
    selected_.reset();
    emit selectionChanged();
}

QCoro::Task<bool> InventairePageState::saveInventaire(InventaireFormSubmission submission) {
    // saving_ is tested and set before the first suspension, so a second call made meanwhile sees
    // it and returns false. Both outcomes reach the reset below because the exception is caught
    // here and turned into done and why.
    if (saving_) co_return false;
    QPointer<InventairePageState> self(this);
    saving_ = true;
    emit savingChanged(true);
    bool done = true;
    QString why;
    try {
        // The service stays in the coroutine frame for the whole await, so it outlives the
        // suspended save.
        const InventaireService service(sources_);
        auto saving = service.save(std::move(submission.shop), std::move(submission.emplacement), std::move(submission.note),
                                   std::move(submission.produits), std::move(submission.champs));
        co_await saving;
    } catch (const std::exception& e) {
        done = false;
        // Copied into a QString because the text of what() belongs to the exception, which ends
        // with this handler, while the toast comes later.
        why = QString::fromUtf8(e.what());
    }
    // With the page gone the caller still learns the result, but no member is touched and no
    // signal is sent.
    if (!self) co_return done;
    saving_ = false;
    emit savingChanged(false);
    // No success message: the live list shows the new count when it matches the filters.
    if (!done) emit toast(false, QStringLiteral("Erreur lors de l'enregistrement: ") + why, QStringLiteral("Erreur"));
    co_return done;
}

QCoro::Task<bool> InventairePageState::deleteInventaire(Inventaire inventaire) {
    QPointer<InventairePageState> self(this);
    bool done = true;
    try {
        const InventaireService service(sources_);
        auto removing = service.remove(std::move(inventaire));
        co_await removing;
    } catch (const std::exception& e) {
        done = false;
        // The reason goes to the log only; the toast for a failed deletion is a fixed sentence,
        // and the selection stays as it was.
        qCWarning(lcInventairePage).noquote() << "inventory deletion failed:" << e.what();
    }
    if (!self) co_return done;
    if (done) {
        clearSelection();
        emit toast(true, QStringLiteral("L'inventaire a été supprimé avec succès"), QStringLiteral("Succès"));
    } else {
        emit toast(false, QStringLiteral("Une erreur est survenue lors de la suppression de l'inventaire"), QStringLiteral("Erreur"));
    }
    co_return done;
}

docdb::Query InventairePageState::query() const {
    return Inventaire::paginate(sources_.db, shop_.id, range_, userId_);
}

void InventairePageState::requery() {
    // The list gets its query before changed() is emitted, so listeners find it already on the new
    // filters.
    list_->setQuery(query());
    emit changed();
}
