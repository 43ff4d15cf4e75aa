/*
 * Runs the supplier list screen: the paged live list, the header figures, the balance of each row,
 * and saving, deleting and opening a supplier. One query, made from the shop and the search term,
 * feeds both the list and its count, so they describe the same suppliers. Background reads carry a
 * number, one for the figures and one per supplier for balances, and drop their result when that
 * number has moved on. Coroutines also hold a QPointer and test it after waiting, because the page
 * may be closed meanwhile.
 */
#include "suppliers/fournisseur_page_state.h"

#include "session/view_type_choice.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "session/utilisateur_keys.h"
#include "suppliers/fournisseur_detail_args.h"
#include "suppliers/fournisseur_form_state.h"
#include "suppliers/fournisseur_keys.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QUuid>

namespace {
QString fpsNewToken() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
QString fpsMessageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }
}  // namespace

QString FournisseurPageState::Statistiques::countTitle() const { return CountText::tr(QStringLiteral("total_suppliers"), count); }

FournisseurPageState::FournisseurPageState(SupplierSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), data_(sources), compte_(sources), token_(fpsNewToken()) {
    const std::optional<Utilisateur> user = sources_.session.user();
    // Table is the default: nobody signed in, or a view type other than the grid one, gives it.
    tableView_ = !user || user->viewType != UtilisateurDefaults::viewGrid;
    devise_ = new FournisseurDeviseAffichage(sources_.store, shop_, this);
    connect(devise_, &FournisseurDeviseAffichage::changed, this, [this] {
        reloadStatistiques();
        emit changed();
    });
    // query() reads the shop, the term and data_, all in place once the initialisers have run. The
    // model is a child of the page and goes with it.
    list_ = new QueryListModel(
        query(),
        [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            if (role == Qt::DisplayRole) return doc.data().value(FournisseurKeys::nom).toString();
            return {};
        },
        kPageSize, this);
    // The count stands beside the live list: a supplier added or removed, here or on another
    // till, is counted again as soon as the list shows it.
    connect(list_, &QueryListModel::documentsChanged, this, &FournisseurPageState::reloadStatistiques);
    // The first load runs under the starting generation. If the list reports a change before it
    // ends, reloadStatistiques raises the number and this result is dropped.
    runInBackground(loadStatistiques(statsGeneration_), logBackgroundFailure(QStringLiteral("supplier figures")));
}

FournisseurPageState::~FournisseurPageState() = default;

std::optional<Fournisseur> FournisseurPageState::fournisseurAt(int row) const {
    // The list is live, so a row the caller still knows may be gone by now.
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    // One malformed document costs its own row and leaves the rest of the list usable.
    try {
        return Fournisseur::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qWarning().noquote() << "supplier" << doc.id() << "unreadable:" << e.what();
        return std::nullopt;
    }
}

bool FournisseurPageState::canCreate() const { return sources_.session.can(UserAction::creerFournisseur); }
bool FournisseurPageState::canEdit() const { return sources_.session.can(UserAction::modifierFournisseur); }
bool FournisseurPageState::canDelete() const { return sources_.session.can(UserAction::supprimerFournisseur); }

bool FournisseurPageState::showTable(bool mobile) {
    // This query has a side effect: on a narrow screen the table is switched off, not just hidden,
    // so the grid stays when the window widens again. The stored preference is not touched.
    // Clearing the flag before the signal keeps a listener that calls back in here from setting
    // off a second one.
    if (mobile && tableView_) {
        tableView_ = false;
        emit changed();
    }
    return tableView_ && !mobile;
}

void FournisseurPageState::toggleLayout() {
    tableView_ = !tableView_;
    reloadStatistiques();
    emit changed();
    // The screen has already switched by now; this only records the choice.
    ViewTypeChoice::store(sources_.session, sources_.store, sources_.db, sources_.guard, UtilisateurKeys::viewType, &Utilisateur::viewType,
                          tableView_ ? UtilisateurDefaults::viewTable : UtilisateurDefaults::viewGrid);
}

docdb::Query FournisseurPageState::query() const { return data_.paginate(shop_.id, terme_); }

void FournisseurPageState::setSearchText(const QString& text) {
    // An empty text is still held as a term; clearSearch is what goes back to having none.
    terme_ = text;
    renewRefreshToken();
}

void FournisseurPageState::clearSearch() {
    terme_.reset();
    renewRefreshToken();
}

// Starts the screen over after a search or a write. The term must be set beforehand, because
// query() reads it here for the list and again when the figures load.
void FournisseurPageState::renewRefreshToken() {
    token_ = fpsNewToken();
    list_->setQuery(query());
    // The old figures belong to the former query, so they are blanked at once; reloadStatistiques
    // instead leaves them up until new ones arrive.
    stats_ = Statistiques{};
    // Raised before the new load starts. If load 4 is still running, the number becomes 5, and
    // load 4 finds on finishing that 4 is no longer current and leaves stats_ alone.
    ++statsGeneration_;
    emit statistiquesChanged();
    runInBackground(loadStatistiques(statsGeneration_), logBackgroundFailure(QStringLiteral("supplier figures")));
    emit changed();
}

void FournisseurPageState::reloadStatistiques() {
    ++statsGeneration_;
    runInBackground(loadStatistiques(statsGeneration_), logBackgroundFailure(QStringLiteral("supplier figures")));
}

QCoro::Task<void> FournisseurPageState::loadStatistiques(quint64 generation) {
    const QPointer<FournisseurPageState> self(this);
    // Query and guard are held as locals because the fallback read below comes after a wait, when
    // the page and its members may be gone.
    const docdb::Query q = query();
    WriteGuardService& guard = sources_.guard;
    // Both start at once; the header waits for the two.
    auto counting = getFirestoreAggregateOnline(guard, q, {docdb::AggregateField{}});
    auto summing = compte_.lireSoldeBoutique(shop_.id);
    Statistiques next;
    next.loading = false;
    // Each figure has its own try: a failed count still lets the balance through, and the other
    // way round, with failed set in both cases.
    try {
        const std::optional<docdb::AggregateSnapshot> aggregate = co_await counting;
        if (aggregate) {
            next.count = aggregate->count();
        } else {
            // No count from the server: the documents are read and counted instead.
            auto reading = getQueryOfflineSafe(guard, q);
            const docdb::QuerySnapshot snap = co_await reading;
            next.count = qint64(snap.size());
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "suppliers uncounted:" << e.what();
        next.failed = true;
    }
    try {
        next.solde = co_await summing;
    } catch (const std::exception& e) {
        qWarning().noquote() << "the shop's supplier balance unread:" << e.what();
        next.failed = true;
    }
    // The pointer is tested first, since the generation can be read only from a page that still
    // exists.
    if (!self || generation != self->statsGeneration_) co_return;
    self->stats_ = next;
    emit self->statistiquesChanged();
}

std::optional<FournisseurSolde> FournisseurPageState::solde(const QString& id) const {
    const auto it = soldes_.constFind(id);
    // None covers three cases: not asked for, still loading, or failed. soldePending tells the
    // failed one apart, being false for it.
    return it == soldes_.constEnd() ? std::nullopt : it->solde;
}

bool FournisseurPageState::soldePending(const QString& id) const {
    const auto it = soldes_.constFind(id);
    // A supplier nobody asked about yet counts as pending, so a row can show it as loading
    // straight away.
    return it == soldes_.constEnd() || it->pending;
}

void FournisseurPageState::requestSolde(const QString& id) {
    // The entry doubles as the mark that a request was made, so repeated calls for one row start a
    // single read. A failed read keeps its entry too, and is tried again only after
    // invalidateSolde.
    if (id.isEmpty() || soldes_.contains(id)) return;
    soldes_.insert(id, SoldeEntry{});
    ++soldeComputations_;
    // An id that was never invalidated has epoch 0.
    runInBackground(loadSolde(id, soldeEpochs_.value(id)), logBackgroundFailure(QStringLiteral("supplier balance")));
}

void FournisseurPageState::invalidateSolde(const QString& id) {
    soldes_.remove(id);
    // Epochs are kept apart from the entries, so they survive the removal above. A read begun at
    // epoch 0 is ignored once the epoch is 1, even if a new request has put the id back in
    // soldes_.
    soldeEpochs_[id] = soldeEpochs_.value(id) + 1;  // a computation still running is dropped
    emit soldeChanged(id);
}

QCoro::Task<void> FournisseurPageState::loadSolde(QString id, quint64 epoch) {
    const QPointer<FournisseurPageState> self(this);
    std::optional<FournisseurSolde> solde;
    try {
        auto reading = compte_.lireSolde(shop_.id, id);
        // A supplier without a summary gets a default balance, which is a known value; only an
        // exception leaves the balance as none.
        solde = (co_await reading).value_or(FournisseurSolde{});
    } catch (const std::exception& e) {
        qWarning().noquote() << "supplier" << id << "balance unread:" << e.what();
    }
    if (!self || self->soldeEpochs_.value(id) != epoch || !self->soldes_.contains(id)) co_return;
    self->soldes_[id] = SoldeEntry{false, solde};
    emit self->soldeChanged(id);
}

bool FournisseurPageState::enregistrer(FournisseurFormState& form) {
    // A refused form returns before the busy signal, so there is nothing to undo.
    if (!form.valider()) return false;
    docdb::Map values = form.values();
    emit busyChanged(true);
    bool done = true;
    try {
        if (form.fournisseur()) {
            data_.update(*form.fournisseur(), values);
        } else {
            // Only a new supplier is given the shop here; an edit passes just the form's four
            // fields.
            values.insert(FournisseurKeys::boutique, shop_.toJson());
            data_.create(values);
        }
    } catch (const std::exception& e) {
        done = false;
        // Busy is lifted before the message, and the list is not reloaded, since nothing new is to
        // be shown.
        emit busyChanged(false);
        emit toast(false, fpsMessageOf(e), AppTranslations::tr(trKey("error")));
    }
    if (!done) return false;
    renewRefreshToken();
    emit busyChanged(false);
    return true;
}

// Checks and asks, but deletes nothing: when the issue is confirmer, the caller puts the message
// to the person and then calls supprimer. Refusals and failures are already shown here as toasts,
// so the caller need not repeat them.
QCoro::Task<FournisseurPageState::Suppression> FournisseurPageState::demanderSuppression(Fournisseur fournisseur) {
    const QPointer<FournisseurPageState> self(this);
    emit busyChanged(true);
    Suppression out;
    try {
        auto counting = compte_.compterDonneesLiees(shop_.id, fournisseur.id);
        const FournisseurDonneesLiees liees = co_await counting;
        if (liees.any()) {
            out.issue = Suppression::Issue::refusee;
            out.message = liees.refusMessage(fournisseur.nom);
        } else {
            out.issue = Suppression::Issue::confirmer;
            out.message = AppTranslations::tr(trKey("confirm_delete_supplier")).replace(QStringLiteral("{name}"), fournisseur.nom);
        }
    } catch (const std::exception& e) {
        out.issue = Suppression::Issue::echec;
        out.message = fpsMessageOf(e);
    }
    // With the page gone the outcome is still returned, but no signal can be sent. Until here the
    // code after the wait uses only locals and its own copy of the supplier.
    if (!self) co_return out;
    emit self->busyChanged(false);
    if (out.issue == Suppression::Issue::refusee) emit self->toast(false, out.message, AppTranslations::tr(trKey("delete_supplier")));
    if (out.issue == Suppression::Issue::echec) emit self->toast(false, out.message, AppTranslations::tr(trKey("error")));
    co_return out;
}

QCoro::Task<bool> FournisseurPageState::supprimer(Fournisseur fournisseur) {
    const QPointer<FournisseurPageState> self(this);
    emit busyChanged(true);
    std::optional<QString> failure;
    try {
        auto removing = data_.remove(fournisseur);
        co_await removing;
    } catch (const std::exception& e) {
        failure = fpsMessageOf(e);
    }
    // The deletion may finish after the page has closed; its result is then reported without
    // touching any member.
    if (!self) co_return !failure;
    if (failure) {
        emit self->busyChanged(false);
        emit self->toast(false, *failure, AppTranslations::tr(trKey("delete_supplier")));
        co_return false;
    }
    // Drops the cached balance, and any read of it still running, before the list is renewed.
    self->invalidateSolde(fournisseur.id);
    self->renewRefreshToken();
    emit self->busyChanged(false);
    co_return true;
}

// Ends only once the detail page is closed, so the refresh at the bottom comes after whatever was
// done there.
QCoro::Task<void> FournisseurPageState::ouvrirDetail(Navigator& nav, Fournisseur fournisseur) {
    const QPointer<FournisseurPageState> self(this);
    nav.pushPage(FournisseurDetailArgs{shop_, fournisseur});
    if (QPointer<QObject> top = nav.topPage()) {
        // Awaited through an object of our own: the page's own signals die with it.
        QObject relay;
        // Qt emits objectNameChanged only when the name really changes; going from empty to
        // "closed" does, and that wakes the wait below. With the relay as context, the connection
        // ends with it.
        QObject::connect(top.data(), &QObject::destroyed, &relay, [&relay] { relay.setObjectName(QStringLiteral("closed")); });
        co_await qCoro(&relay, &QObject::objectNameChanged);
    }
    // The list page may have been closed along with the detail page. If it is still there, the
    // balance and the list are read anew, since the visit may have changed both.
    if (!self) co_return;
    self->invalidateSolde(fournisseur.id);
    self->renewRefreshToken();
}
