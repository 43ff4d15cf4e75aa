/*
 * Holds one shop transfer as seen from one of its shops and carries out the step that shop may
 * take on it. lignes() starts from the record's own lines and lays over them the quantities
 * loadStocks() has put in stocks_, so it gives an answer before, during and after a read. run()
 * checks the requested action against what actions() offers, hands the record to service_ and
 * reports through busyChanged and done. busy_ spans the whole write, so a second run() started
 * meanwhile is turned away.
 */
#include "stock_control/transfert_detail_state.h"

#include "catalogue/produit_keys.h"
#include "foundation/offline_safe.h"
#include "ledger/stock_write.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcTransfertDetail, "dorvik.stock_control.transfert_detail")
}  // namespace

// sources_ is copied from the parameter before service_ moves it away, which holds because members
// are initialised in the order the class declares them.
TransfertDetailState::TransfertDetailState(StockControlSources sources, TransfertBoutique transfert, Boutique shop,
                                           std::optional<LedgerCommitter> committer, QObject* parent)
    : QObject(parent),
      sources_(sources),
      transfert_(std::move(transfert)),
      shop_(std::move(shop)),
      service_(std::move(sources), std::move(committer)) {}

std::vector<TransfertPresentation::Ligne> TransfertDetailState::lignes() const {
    std::vector<TransfertPresentation::Ligne> out = TransfertPresentation::lignes(transfert_);
    // A product absent from stocks_ keeps its copy's figure: with 12 in the copy and 9 read live
    // the line shows 9, with nothing read it shows 12.
    for (TransfertPresentation::Ligne& l : out)
        if (const auto it = stocks_.constFind(l.produitId); it != stocks_.cend()) l.stock = *it;
    return out;
}

QCoro::Task<void> TransfertDetailState::loadStocks() {
    std::vector<QString> ids;
    std::vector<docdb::DocumentReference> refs;
    for (const TransfertPresentation::Ligne& l : TransfertPresentation::lignes(transfert_)) {
        // Skipped in both vectors at once, so ids[i] stays the product of refs[i].
        if (l.produitId.isEmpty()) continue;
        ids.push_back(l.produitId);
        refs.push_back(sources_.db.collection(ProduitKeys::collection).doc(l.produitId));
    }
    if (refs.empty()) co_return;
    // The sheet may close while the read runs.
    const QPointer<TransfertDetailState> self(this);
    try {
        QCoro::Task<std::vector<docdb::DocumentSnapshot>> reading = getDocsOfflineSafe(sources_.guard, std::move(refs));
        const std::vector<docdb::DocumentSnapshot> snaps = co_await reading;
        // Tested before stocks_ is touched, as the object may have gone during the await; the
        // catch below uses no member either.
        if (!self) co_return;
        // Snapshots are paired with products by position. A document that does not exist inserts
        // nothing, so that line keeps the stock it already showed.
        for (size_t i = 0; i < snaps.size() && i < ids.size(); ++i)
            if (snaps[i].exists()) stocks_.insert(ids[i], StockWrite::parseQty(snaps[i].data().value(ProduitKeys::stock)));
    } catch (const std::exception& e) {
        qCWarning(lcTransfertDetail) << "the stock of the transfer's products could not be read:" << e.what();
        co_return;
    }
    emit stocksChanged();
}

bool TransfertDetailState::estSource() const { return TransfertPresentation::estSource(transfert_, shop_.id); }

TransfertPresentation::Actions TransfertDetailState::actions() const {
    // Moving stock between shops is a stock right, whatever the side.
    if (!sources_.session.can(UserAction::transfererEntrepot)) return TransfertPresentation::Actions::aucune;
    return TransfertPresentation::actions(transfert_, shop_.id);
}

QCoro::Task<bool> TransfertDetailState::run(Action action) {
    if (busy_) co_return false;
    // Only what this side is offered: the source never confirms its own transfer.
    const TransfertPresentation::Actions offered = actions();
    // Reject and confirm come as a single offer, so both are tested against the same value, and
    // aucune satisfies neither branch.
    const bool allowed = action == Action::annuler ? offered == TransfertPresentation::Actions::annuler
                                                   : offered == TransfertPresentation::Actions::rejeterOuConfirmer;
    // A refused call returns false without emitting done, so it gives no message.
    if (!allowed) co_return false;
    busy_ = true;
    emit busyChanged(true);
    QString ok, prefix;
    switch (action) {
    case Action::confirmer:
        ok = QStringLiteral("Transfert confirmé avec succès");
        prefix = QStringLiteral("Erreur lors de la confirmation du transfert: ");
        break;
    case Action::rejeter:
        ok = QStringLiteral("Transfert rejeté avec succès");
        prefix = QStringLiteral("Erreur lors du rejet du transfert: ");
        break;
    case Action::annuler:
        ok = QStringLiteral("Transfert annulé avec succès");
        prefix = QStringLiteral("Erreur lors de l'annulation du transfert: ");
        break;
    }
    bool written = true;
    QString failure;
    try {
        auto task = action == Action::confirmer ? service_.confirmer(transfert_)
                    : action == Action::rejeter ? service_.rejeter(transfert_)
                                                : service_.annuler(transfert_);
        co_await task;
    } catch (const std::exception& e) {
        written = false;
        failure = QString::fromUtf8(e.what());
    }
    // Cleared before done goes out, so a slot that asks busy() there already gets false.
    busy_ = false;
    emit busyChanged(false);
    emit done(written, written ? ok : prefix + failure);
    co_return written;
}
