/*
 * Runs one supplier's detail screen as coroutines that read stored documents, fill four list
 * models and announce the result through signals. Deliveries, payments and receipts all derive
 * from readDocuments, while the trail comes from the trace service and the balance from a recount.
 * Loads record their progress in a ListStatus, which a view can read on changed(). A write shows
 * the wait, changes storage, closes the wait, then updates the lists and ends with a toast. The
 * object can be destroyed while a load or write is suspended, so these hold a QPointer to it and
 * test it on resuming.
 */
#include "suppliers/fournisseur_detail_state.h"

#include "catalogue/boutique_devise.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/trace_fournisseur_keys.h"

#include <QDebug>
#include <QPointer>

namespace FDD = FournisseurDetailDocuments;

namespace {

QString fdsText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// what() gives bytes, decoded here as UTF-8 so that accented messages encoded that way survive.
QString fdsMessage(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString fdsRowNumero(const FDD::DocumentLivraison& d) { return d.numero(); }

// A payment row numbered L-12 reads "L-12 " followed by its method's label. The number is one of
// the keys added when payments are gathered, not part of the entry's own stored fields.
QString fdsRowText(const docdb::Map& m) {
    return m.value(FDD::PaiementCles::documentNumero).toString() + QLatin1Char(' ') + FournisseurPaiementUtils::methodeLabel(m.value(QStringLiteral("methode")).toString());
}

QString fdsTraceText(const docdb::Map& t) { return FDD::traceActionLabel(t.value(TraceFournisseurKeys::action).toString()); }

}  // namespace

// The four models are children of this object, so Qt deletes them with it and they need no delete
// here. The body reads boutique_, not the parameter, which has been moved from by then.
FournisseurDetailState::FournisseurDetailState(SupplierSources sources, Boutique boutique, Fournisseur fournisseur, QObject* parent)
    : QObject(parent), s_(sources), boutique_(std::move(boutique)), fournisseur_(std::move(fournisseur)), livraisonData_(sources),
      bonData_(sources), compte_(sources), traceService_(sources),
      livraisons_(new RecordListModel<DocumentLivraison>(fdsRowNumero, this)),
      paiements_(new RecordListModel<docdb::Map>(fdsRowText, this)),
      recus_(new RecordListModel<RecuItem>([](const RecuItem& r) { return r.nom; }, this)),
      traces_(new RecordListModel<docdb::Map>(fdsTraceText, this)) {
    // The local copy carries the supplier currency as this device last saw it.
    const std::optional<Boutique> local = LocalSession::getLocalBoutiqueById(s_.store, boutique_.id);
    devise_ = (local ? *local : boutique_).deviseFournisseurEffective();
}

FournisseurDetailState::~FournisseurDetailState() = default;

// Asked of the session at each call, never kept, so the answer follows the session's current
// rights.
bool FournisseurDetailState::peutModifier() const { return s_.session.can(UserAction::modifierFournisseur); }

// Changes the display alone: stored amounts stay in the shop currency, and changed() lets the
// views ask money() again.
void FournisseurDetailState::setDeviseAffichage(const QString& code) {
    devise_ = code;
    emit changed();
}

QString FournisseurDetailState::money(qint64 montant) const {
    return BoutiqueDevise::formatMontantAffichage(s_.store, boutique_, montant, devise_);
}

void FournisseurDetailState::toggleExpanded(const QString& documentId) {
    // remove() is true when the id was in the set, so one call both tests and closes an open card;
    // a closed one falls through to insert().
    if (!expanded_.remove(documentId)) expanded_.insert(documentId);
    emit changed();
}

// Gives the toast only; a caller that has opened the wait must close it itself.
void FournisseurDetailState::fail(const std::exception& e) { emit toast(false, fdsMessage(e)); }

// Reads the deliveries, then the received orders, and merges them once both have answered. An
// error from either goes to the caller, so a list of deliveries alone is never returned. No member
// is changed: each caller decides what to do with the result.
QCoro::Task<std::vector<FDD::DocumentLivraison>> FournisseurDetailState::readDocuments() const {
    auto deliveries = getQueryOfflineSafe(s_.guard, livraisonData_.paginate(boutique_.id, fournisseur_.id));
    const docdb::QuerySnapshot l = co_await deliveries;
    auto orders = getQueryOfflineSafe(s_.guard, bonData_.paginate(boutique_.id, fournisseur_.id, StatutBonCommande::recu));
    const docdb::QuerySnapshot b = co_await orders;
    const std::vector<docdb::DocumentSnapshot> livrees = l.docs();
    const std::vector<docdb::DocumentSnapshot> bons = b.docs();
    co_return FDD::documents(livrees, bons);
}

QCoro::Task<void> FournisseurDetailState::start() {
    QPointer<FournisseurDetailState> self(this);
    // Each load reports its own failure: a first load shows it in its list's place.
    const auto quietly = [](QCoro::Task<void> t, QString what) -> QCoro::Task<void> {
        // Swallowing the error here lets the awaits in start() go on to the next load; otherwise
        // the first failure would end start() before the others had been awaited.
        try {
            co_await t;
        } catch (const std::exception& e) {
            qWarning().noquote() << "supplier detail:" << what << "unread:" << e.what();
        }
    };
    // A QCoro task starts running when it is called, so all five loads are under way before the
    // first co_await; awaiting each call directly would run them one after another.
    auto solde = quietly(refreshSolde(), QStringLiteral("balance"));
    auto livraisons = quietly(loadLivraisons(), QStringLiteral("deliveries"));
    auto recus = quietly(loadRecus(), QStringLiteral("receipts"));
    // These two catch read errors themselves and put them in their ListStatus, so they go without
    // the wrapper.
    auto paiements = reloadPaiements();
    auto traces = reloadTraces();
    co_await solde;
    co_await livraisons;
    co_await recus;
    co_await paiements;
    co_await traces;
}

// A failed count leaves the previous balance in place and throws to the caller; solde_ is replaced
// only after a successful answer.
QCoro::Task<void> FournisseurDetailState::refreshSolde() {
    QPointer<FournisseurDetailState> self(this);
    // The full count, which also repairs the balance the supplier's document keeps.
    auto computing = compte_.recompterSolde(boutique_.id, fournisseur_.id, true);
    const FournisseurSolde solde = co_await computing;
    if (!self) co_return;
    solde_ = solde;
    emit changed();
}

QCoro::Task<void> FournisseurDetailState::loadLivraisons(bool showLoader) {
    // A first load already showing its loader will fill the list, so a second call returns at once
    // without reading.
    if (livraisonsStatus_.loading) co_return;
    QPointer<FournisseurDetailState> self(this);
    // Stays true after a failed attempt, since only a success sets loaded; a retry therefore shows
    // the loader again.
    const bool first = !livraisonsStatus_.loaded;
    if (showLoader && first) {
        livraisonsStatus_.loading = true;
        emit changed();
    }
    std::vector<DocumentLivraison> docs;
    try {
        auto reading = readDocuments();
        docs = co_await reading;
    } catch (const std::exception& e) {
        // With the object gone there is no status to update, and the error is dropped rather than
        // rethrown.
        if (!self) co_return;
        livraisonsStatus_.loading = false;
        // Only a first load puts its error in the list's place. When a later one fails, the
        // records already shown stay, and the caller learns of it from the rethrow.
        if (first) livraisonsStatus_.error = fdsMessage(e);
        emit changed();
        throw;
    }
    if (!self) co_return;
    livraisons_->setRecords(std::move(docs));
    // Replacing the whole status also clears the text of an earlier failure.
    livraisonsStatus_ = ListStatus{false, true, std::nullopt};
    emit changed();
}

// Follows the same rules as loadLivraisons but makes its own read of the documents and keeps only
// their receipts, so either list can load or fail without the other.
QCoro::Task<void> FournisseurDetailState::loadRecus(bool showLoader) {
    if (recusStatus_.loading) co_return;
    QPointer<FournisseurDetailState> self(this);
    const bool first = !recusStatus_.loaded;
    if (showLoader && first) {
        recusStatus_.loading = true;
        emit changed();
    }
    std::vector<RecuItem> items;
    try {
        auto reading = readDocuments();
        const std::vector<DocumentLivraison> docs = co_await reading;
        items = FDD::recus(docs);
    } catch (const std::exception& e) {
        if (!self) co_return;
        recusStatus_.loading = false;
        if (first) recusStatus_.error = fdsMessage(e);
        emit changed();
        throw;
    }
    if (!self) co_return;
    recus_->setRecords(std::move(items));
    recusStatus_ = ListStatus{false, true, std::nullopt};
    emit changed();
}

QCoro::Task<void> FournisseurDetailState::reloadPaiements() {
    QPointer<FournisseurDetailState> self(this);
    // Marks this run as the latest. If run 4 is still reading when the counter moves to 5, its
    // answer no longer matches and is discarded below, so a slow old read cannot overwrite a newer
    // list.
    const int version = ++paiementsVersion_;
    paiements_->setRecords({});
    paiementsStatus_ = ListStatus{true, false, std::nullopt};
    emit changed();
    std::vector<docdb::Map> rows;
    std::optional<QString> error;
    try {
        auto reading = readDocuments();
        const std::vector<DocumentLivraison> docs = co_await reading;
        // Entries without a date are dated by this one reading of the clock, so they all get the
        // same moment.
        rows = FDD::paiements(docs, s_.clock.now());
    } catch (const std::exception& e) {
        error = fdsMessage(e);
    }
    // A newer generation started meanwhile owns the tab.
    if (!self || version != paiementsVersion_) co_return;
    paiements_->setRecords(std::move(rows));
    // On failure rows is still empty and error is set, giving loaded false with the text; on
    // success loaded is true and the text absent.
    paiementsStatus_ = ListStatus{false, !error, error};
    emit changed();
}

// Works as reloadPaiements does, with its own counter, so a payments reload never outdates a trail
// reload.
QCoro::Task<void> FournisseurDetailState::reloadTraces() {
    QPointer<FournisseurDetailState> self(this);
    const int version = ++tracesVersion_;
    traces_->setRecords({});
    tracesStatus_ = ListStatus{true, false, std::nullopt};
    emit changed();
    std::vector<docdb::Map> rows;
    std::optional<QString> error;
    try {
        auto reading = traceService_.loadTraces(boutique_.id, fournisseur_.id);
        rows = co_await reading;
    } catch (const std::exception& e) {
        error = fdsMessage(e);
    }
    if (!self || version != tracesVersion_) co_return;
    traces_->setRecords(std::move(rows));
    tracesStatus_ = ListStatus{false, !error, error};
    emit changed();
}

// Lists are replaced only after both the balance and the documents have been read, so a failure in
// either leaves them as they were. The trail comes last and keeps its own error, so its failure
// does not turn the result to false.
QCoro::Task<bool> FournisseurDetailState::refreshAfterDataChange(bool paiements, bool recus) {
    QPointer<FournisseurDetailState> self(this);
    std::vector<DocumentLivraison> docs;
    try {
        auto solde = refreshSolde();
        co_await solde;
        if (!self) co_return false;
        // One read of the supplier's documents feeds every list drawn from them.
        auto reading = readDocuments();
        docs = co_await reading;
    } catch (const std::exception& e) {
        if (self) fail(e);
        co_return false;
    }
    if (!self) co_return false;
    if (recus) {
        recus_->setRecords(FDD::recus(docs));
        recusStatus_ = ListStatus{false, true, std::nullopt};
    }
    if (paiements) {
        ++paiementsVersion_;  // a reload still running for the tab is outdated now
        paiements_->setRecords(FDD::paiements(docs, s_.clock.now()));
        paiementsStatus_ = ListStatus{false, true, std::nullopt};
    }
    // Must come after the receipts and payments, which are worked out from docs: the move hands
    // its contents to the model.
    livraisons_->setRecords(std::move(docs));
    livraisonsStatus_ = ListStatus{false, true, std::nullopt};
    emit changed();
    auto traces = reloadTraces();
    co_await traces;
    co_return true;
}

// Storage comes first: if the deletion throws, no list has been touched and the error toast ends
// the call. Once it has succeeded the answer is true even if the refresh fails, since the delivery
// is already deleted; that refresh gives its own error toast.
QCoro::Task<bool> FournisseurDetailState::supprimerLivraison(LivraisonFournisseur livraison) {
    QPointer<FournisseurDetailState> self(this);
    emit waiting(true);
    try {
        auto deleting = livraisonData_.supprimer(livraison);
        co_await deleting;
    } catch (const std::exception& e) {
        if (!self) co_return false;
        emit waiting(false);
        fail(e);
        co_return false;
    }
    if (!self) co_return false;
    emit waiting(false);
    // Its payments leave the payments tab with it.
    auto refreshing = refreshAfterDataChange(true, true);
    co_await refreshing;
    if (!self) co_return true;
    emit toast(true, fdsText("delivery_deleted"));
    co_return true;
}

// The entry is taken by value, so it outlives the row it came from when the refresh replaces the
// model's records.
QCoro::Task<bool> FournisseurDetailState::supprimerPaiement(docdb::Map entry) {
    QPointer<FournisseurDetailState> self(this);
    const QString id = entry.value(FDD::PaiementCles::documentId).toString();
    const QString key = entry.value(FDD::PaiementCles::paiementKey).toString();
    // Selects both the collection read and the service that writes; any type other than a delivery
    // is handled as a purchase order.
    const bool livraison = entry.value(FDD::PaiementCles::documentType).toString() == TraceFournisseurKeys::typeLivraison;
    emit waiting(true);
    try {
        // The list is rewritten whole: the stored one, not the one shown, is the base.
        const docdb::DocumentReference ref =
            s_.db.collection(livraison ? LivraisonFournisseurKeys::collection : BonCommandeKeys::collection).doc(id);
        auto reading = getDocOfflineSafe(s_.guard, ref);
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!self) co_return false;
        // A document that no longer exists has no payment to remove, so the write is skipped and
        // the refresh brings the lists in line.
        if (snap.exists()) {
            auto writing = livraison ? livraisonData_.supprimerPaiement(LivraisonFournisseur::fromJson(id, snap.data()), key)
                                     : bonData_.supprimerPaiement(BonCommande::fromJson(id, snap.data()), key);
            co_await writing;
            if (!self) co_return false;
        }
    } catch (const std::exception& e) {
        if (!self) co_return false;
        emit waiting(false);
        fail(e);
        co_return false;
    }
    emit waiting(false);
    // The receipts are left out because removing a payment does not alter a delivery's receipt
    // files.
    auto refreshing = refreshAfterDataChange(true, false);
    co_await refreshing;
    if (!self) co_return true;
    emit toast(true, fdsText("payment_deleted"));
    co_return true;
}

// Unlike the other deletions, this one does not read all the documents again: the receipt is taken
// out of the lists in memory, and only the trail is reloaded. The balance is not recounted either.
QCoro::Task<bool> FournisseurDetailState::supprimerRecu(RecuItem item) {
    QPointer<FournisseurDetailState> self(this);
    emit waiting(true);
    try {
        auto reading = getDocOfflineSafe(s_.guard, s_.db.collection(LivraisonFournisseurKeys::collection).doc(item.livraisonId));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!self) co_return false;
        if (snap.exists()) livraisonData_.supprimerRecu(LivraisonFournisseur::fromJson(item.livraisonId, snap.data()), item.cle);
    } catch (const std::exception& e) {
        if (!self) co_return false;
        emit waiting(false);
        fail(e);
        co_return false;
    }
    emit waiting(false);
    // Copies are taken after the last wait and put back without another, so no other load can
    // change the models in between.
    std::vector<RecuItem> items = recus_->records();
    std::vector<DocumentLivraison> docs = livraisons_->records();
    FDD::retirerRecu(items, docs, item);
    recus_->setRecords(std::move(items));
    livraisons_->setRecords(std::move(docs));
    emit changed();
    auto reading = reloadTraces();
    co_await reading;
    if (!self) co_return true;
    emit toast(true, fdsText("receipt_deleted"));
    co_return true;
}

// The wait opens only when the uploader reports a choice, so a cancelled picker leaves through the
// silent return. A failure before that gives the error toast without closing a wait that was never
// opened.
QCoro::Task<void> FournisseurDetailState::ajouterRecus(LivraisonFournisseur livraison, RecuUploader uploader) {
    QPointer<FournisseurDetailState> self(this);
    bool picked = false;
    // picked is captured by reference: it lives in this coroutine's frame, which lasts while the
    // upload is awaited. The uploader must therefore not call this after its task has ended.
    const auto onPicked = [self, &picked] {
        picked = true;
        if (self) emit self->waiting(true);
    };
    std::vector<RecuFichier> stored;
    try {
        auto uploading = uploader(boutique_.id, livraison.id, onPicked);
        stored = co_await uploading;
        if (!self || !picked) co_return;
        if (stored.empty()) {
            emit waiting(false);
            emit toast(false, fdsText("receipt_upload_failed"));
            co_return;
        }
        // Another device may have attached a receipt since the card was read: its entry is kept.
        auto reading = getDocOfflineSafe(s_.guard, s_.db.collection(LivraisonFournisseurKeys::collection).doc(livraison.id));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!self) co_return;
        if (!snap.exists()) {
            emit waiting(false);
            emit toast(false, fdsText("receipt_upload_failed"));
            co_return;
        }
        LivraisonFournisseur record = LivraisonFournisseur::fromJson(livraison.id, snap.data());
        // Files are attached in the order the uploader returned them, starting from the record
        // just read rather than the livraison passed in.
        for (const RecuFichier& f : stored) livraisonData_.ajouterRecu(record, f.nom, f.url);
    } catch (const std::exception& e) {
        if (!self) co_return;
        if (picked) emit waiting(false);
        fail(e);
        co_return;
    }
    emit waiting(false);
    try {
        // Loading without the loader keeps the current lists on screen until the new ones arrive.
        // Both are read again because a receipt appears in its own tab and on its delivery's card.
        auto recus = loadRecus(false);
        co_await recus;
        if (!self) co_return;
        auto livraisons = loadLivraisons(false);
        co_await livraisons;
    } catch (const std::exception& e) {
        if (self) fail(e);
    }
    if (!self) co_return;
    emit toast(true, fdsText("receipt_uploaded"));
}
