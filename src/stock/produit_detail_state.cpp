/*
 * Keeps one product and its lots current for a screen and carries out the edits made there. Two
 * listeners feed it: the product's snapshots replace the local copy, and the lots' results replace
 * the lot list; both end in changed(), on which the screen reads the getters again. Edits go
 * through write() first, and only when that succeeds is the local copy altered, ahead of the next
 * snapshot. The lots listener depends on the product's own settings, so it may start later than
 * the product's.
 */
#include "stock/produit_detail_state.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_keys.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcDetail, "dorvik.stock.produit_detail")
namespace K = ProduitKeys;
}  // namespace

ProduitDetailState::ProduitDetailState(StockSources sources, Produit produit, Boutique boutique, Navigator& nav, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), produit_(std::move(produit)), boutique_(std::move(boutique)), nav_(nav),
      barcodes_(ProduitDetailRules::barcodes(produit_)) {
    // The callback captures this, so the registration has to be removed before the object is gone;
    // the destructor does that for both listeners.
    productListener_ = Produit::findStream(sources_.db, produit_.id).addSnapshotListener(
        [this](const docdb::DocumentSnapshot& snap) { onSnapshot(snap); },
        [](const docdb::Error& e) { qCWarning(lcDetail) << "the product listener failed" << e.what(); });
    followLots();
}

ProduitDetailState::~ProduitDetailState() {
    productListener_.remove();
    lotsListener_.remove();
}

void ProduitDetailState::onSnapshot(const docdb::DocumentSnapshot& snap) {
    if (!snap.exists()) return;  // the last known product stays on screen
    try {
        // When parsing throws, the assignment does not happen: the product and its barcodes stay
        // as they were, and changed() is not emitted.
        produit_ = Produit::fromJson(snap.id(), snap.data());
    } catch (const std::exception& e) {
        qCWarning(lcDetail) << "unreadable product" << snap.id() << e.what();
        return;
    }
    barcodes_ = ProduitDetailRules::barcodes(produit_);
    // The new copy may have expiry tracking switched on, so the lots are tried again after each
    // readable snapshot.
    followLots();
    emit changed();
}

void ProduitDetailState::followLots() {
    // An active listener is kept, or each product snapshot would open another one. If tracking is
    // switched off later the listener stays, and showsLots() tells the screen to hide the lots.
    if (lotsListener_.isActive() || !showsLots()) return;
    lotsListener_ = LotProduit::watchActiveByProduit(
        boutique_.id, produit_.id,
        [this](std::vector<LotProduit::Lot> lots) {
            lots_ = std::move(lots);
            lotsLoaded_ = true;
            emit changed();
        },
        [this](const docdb::Error& e) {
            // No lot list rather than a spinner that never ends.
            qCWarning(lcDetail) << "the lots listener failed" << e.what();
            lotsLoaded_ = true;
            emit changed();
        },
        sources_.db);
}

std::vector<ProduitDetailRules::Tile> ProduitDetailState::tiles() const {
    return ProduitDetailRules::tiles(produit_, boutique_.devise);
}

std::vector<ProduitDetailRules::UnitLine> ProduitDetailState::unitLines() const {
    return ProduitDetailRules::unitLines(produit_, boutique_.devise);
}

bool ProduitDetailState::showsLots() const { return ProduitDetailRules::showsLots(boutique_, produit_); }

// Built from the clock at each call, so day counts and badges can change without a new lots
// result.
std::vector<ProduitDetailRules::LotLine> ProduitDetailState::lotLines() const {
    std::vector<ProduitDetailRules::LotLine> out;
    out.reserve(lots_.size());
    for (const LotProduit::Lot& lot : lots_) out.push_back(ProduitDetailRules::lotLine(lot, sources_.clock));
    return out;
}

bool ProduitDetailState::canEdit() const { return sources_.session.can(UserAction::ajouterModifierDesProduits); }

void ProduitDetailState::openEditor() {
    // The right is asked again at the click, since it may have changed after the button was drawn.
    if (!canEdit()) return;
    nav_.pushPage(ProduitEditorArgs{boutique_, produit_});
}

// True means that the update was started without an exception, not that the server has accepted
// it. Callers must leave the local copy alone on false; the user has already been told by then.
bool ProduitDetailState::write(const docdb::Map& patch, const QString& failureKey) {
    try {
        produit_.update(sources_.session, sources_.guard, sources_.db, patch);
        return true;
    } catch (const std::exception& e) {
        const auto* err = dynamic_cast<const dorvik::Error*>(&e);
        // Only a permission error gets the text about missing rights; other exceptions, including
        // those of other types, show the caller's own message.
        const bool refused = err && dorvik::hasCode(*err, dorvik::Code::PermissionDenied);
        qCWarning(lcDetail) << "product update not started" << e.what();
        emit toast(false, ::tr(refused ? CatalogueRights::refusedKey : failureKey), ::tr(QStringLiteral("error")));
        return false;
    }
}

bool ProduitDetailState::removeBarcode(const QString& code) {
    if (!write(docdb::Map{{K::codeBarres, docdb::FieldValue::arrayRemove(docdb::Array{docdb::Value(code)})}},
               trKey("error_deleting_barcode")))
        return false;
    emit toast(true, ::tr(QStringLiteral("barcode_deleted_success")), ::tr(QStringLiteral("success")));
    // The text list and the product's own list are both trimmed, so that they agree until the next
    // snapshot rebuilds them.
    barcodes_.removeAll(code);
    docdb::Array kept;
    for (const docdb::Value& v : produit_.codeBarres)
        if (v.toString() != code) kept.push_back(v);
    produit_.codeBarres = std::move(kept);
    emit changed();
    return true;
}

bool ProduitDetailState::deleteUnit(const QString& unitId) {
    const docdb::Map patch = SaleUnitForm::deletionPatch(produit_.conditionnements, unitId);
    if (!write(patch, SaleUnitForm::saveErrorKey)) return false;
    applyLocally(patch);
    return true;
}

SaleUnitForm::Outcome ProduitDetailState::saveUnit(const SaleUnitForm::Input& input, const std::optional<docdb::Map>& edited) {
    // This only checks the input and prepares a patch; nothing is stored or shown until write()
    // succeeds.
    SaleUnitForm::Outcome outcome = SaleUnitForm::build(produit_.conditionnements, input, edited, SaleUnitForm::newUnitId);
    if (!outcome.ok()) {
        // An error tied to a field is left to the sheet, which finds it in the outcome. Only an
        // error without a field becomes a toast.
        if (outcome.errorField.isEmpty()) emit toast(false, ::tr(outcome.errorKey), ::tr(QStringLiteral("error")));
        return outcome;
    }
    if (!write(*outcome.patch, SaleUnitForm::saveErrorKey)) {
        // The prepared patch is taken back and an error key set, so the caller cannot mistake a
        // failed write for a saved unit. write() has already shown the toast.
        outcome.errorKey = SaleUnitForm::saveErrorKey;
        outcome.patch.reset();
        return outcome;
    }
    applyLocally(*outcome.patch);
    emit toast(true, edited ? ::tr(QStringLiteral("packaging_updated_success")) : ::tr(QStringLiteral("packaging_added_success")),
               ::tr(QStringLiteral("operation_successful")));
    return outcome;
}

void ProduitDetailState::applyLocally(const docdb::Map& patch) {
    // The patch is laid over the whole product and parsed again, so keys it does not name keep
    // their values. If parsing fails the old copy stays, though the write has already started, and
    // the next readable snapshot brings the product up to date.
    docdb::Map merged = produit_.toJson();
    for (const auto& [key, value] : patch) merged.insert(key, value);
    try {
        produit_ = Produit::fromJson(produit_.id, merged);
    } catch (const std::exception& e) {
        qCWarning(lcDetail) << "local copy not updated" << e.what();
    }
    emit changed();
}
