/*
 * Takes the typed fields through a chain of gates, each of which can end the save early: the
 * barcode left in its entry, the required fields, the user's right, then the value rules. What
 * passes is turned into one payload, which goes to a create, a merge or an update. The three share
 * saved_: a new save clears it, a create or merge fills it, and the sale units screen falls back
 * on it when no product is being edited. The form can be closed during a wait, so the coroutines
 * test a QPointer to the state before they go on.
 */
#include "catalogue/editor/produit_editor_state.h"

#include "catalogue/catalogue_creation.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/failure_text.h"
#include "catalogue/wholesale_prices.h"
#include "foundation/money_field.h"
#include "foundation/record_fields.h"
#include "foundation/navigator.h"
#include "foundation/scoped_flag.h"
#include "foundation/search_terms.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "stock/mouvement.h"
#include "stock/mouvement_write.h"

#include <QLoggingCategory>
#include <QPointer>

// The product editor's save: the form's checks and values, then a create (with its opening
// stock), a merge into the product of the same name, or the edited product's patch.

namespace EditorSaveK = ProduitKeys;

namespace {
Q_LOGGING_CATEGORY(lcEditorSave, "dorvik.catalogue.editor")

const QString kSaveError = QStringLiteral("error");
// Passed as the title of the success toasts, in the place where failures pass kSaveError.
const QString kSaveTitle = QStringLiteral("operation_successful");

// Strict on type: a number 1 or the text "true" counts as not set.
bool editorSaveIsTrue(const docdb::Value& v) { return v.isBool() && v.toBool(); }
}  // namespace

// A field the shop or the form does not show leaves its key out, so the map tells "not shown" from
// "shown and left empty". Shown amounts that are empty or unreadable become 0: an empty threshold
// gives 0, and so does "12a", because toLongLong() returns 0 when it fails.
docdb::Map ProduitEditorState::formValues() const {
    const QString& devise = args_.boutique.devise;
    const auto money = [&](const QString& f) { return MoneyField::parse(text(f), devise).value_or(0); };
    const auto number = [&](const QString& f) { return text(f).isEmpty() ? qint64(0) : text(f).toLongLong(); };
    docdb::Map v;
    v.insert(EditorSaveK::nom, text(nom));
    v.insert(EditorSaveK::description, text(description));
    v.insert(EditorSaveK::categorie, categories_.selectedId().value_or(QString()));
    v.insert(EditorSaveK::prixVente, money(prixVente));
    if (showPurchasePrice()) v.insert(EditorSaveK::prixAchat, money(prixAchat));
    v.insert(EditorSaveK::prixGros, money(prixGros));
    v.insert(EditorSaveK::seuilGros, number(seuilGros));
    // The tracking switch is stored whenever the section shows; expiry, opening stock and
    // threshold each have a further condition of their own.
    if (showStockSection()) {
        v.insert(EditorSaveK::suivreStock, suivreStock_);
        if (showExpirySwitch()) v.insert(EditorSaveK::suivrePeremption, suivrePeremption_);
        if (showInitialStock()) v.insert(EditorSaveK::stock, number(stock));
        if (showCriticalThreshold()) v.insert(EditorSaveK::seuilCritique, number(seuilCritique));
    }
    if (traits_.showsMessages()) {
        v.insert(EditorSaveK::sendSms, sendSms_);
        v.insert(EditorSaveK::includePrice, includePrice_);
    }
    if (traits_.cargo) v.insert(EditorSaveK::tarifAuPoids, tarifAuPoids_);
    v.insert(EditorSaveK::publieEnLigne, publieEnLigne_);
    if (traits_.showsRoleCadeau()) v.insert(EditorSaveK::roleCadeau, text(roleCadeau));
    if (traits_.hospitality) v.insert(EditorSaveK::passageCuisine, passageCuisine_);
    if (traits_.vat) v.insert(EditorSaveK::tva, tva_);
    return v;
}

// Old errors are dropped first, so a corrected field loses its mark. changed() is emitted on
// success too, or the marks of an earlier try would stay on screen. A name made of spaces counts
// as empty.
bool ProduitEditorState::validateForm() {
    errors_.clear();
    if (text(nom).trimmed().isEmpty()) errors_[nom] = ::tr(QStringLiteral("required"));
    if (!categories_.chooserValue()) errors_[categorie] = ::tr(QStringLiteral("required"));
    emit changed();
    return errors_.empty();
}

// Looks in a fixed order before taking whatever errors_ holds first: with both name and category
// missing, the answer is the name. Without errors it is an empty string.
QString ProduitEditorState::firstFieldInError() const {
    for (const QString& field : {nom, categorie})
        if (errors_.count(field)) return field;
    return errors_.empty() ? QString() : errors_.begin()->first;
}

// The shop and the category list are handed over as pointers into this object, so the input must
// not be kept beyond the call.
docdb::Map ProduitEditorState::buildPayload(const docdb::Map& values) const {
    EditorRules::PayloadInput in;
    in.isNew = isNew();
    in.shop = &args_.boutique;
    in.traits = traits_;
    // Set only when a product is being edited; a new one has no stored role to compare with.
    if (args_.produit) in.storedRoleCadeau = args_.produit->roleCadeau;
    in.suivreStock = suivreStock_;
    in.suivrePeremption = suivrePeremption_;
    in.publieEnLigne = publieEnLigne_;
    in.tarifAuPoids = tarifAuPoids_;
    in.barcodes = barcodes_.codes();
    in.categories = &categories_.list();
    in.digitalPatch = digital_->buildPatch();
    return EditorRules::preparePayload(values, in);
}

QCoro::Task<void> ProduitEditorState::save() {
    // The save suspends several times, and a second press during a wait would otherwise start
    // another create of the same product.
    if (saving_) co_return;
    ScopedFlag busy(saving_);
    // From here on the previous product is no longer the target of the sale units button, even if
    // this save is refused later.
    if (saved_) {
        saved_.reset();
        emit changed();
    }
    // A code typed without its add button is meant for the product: it gets the add's checks
    // here, and a code they refuse stops the save rather than being lost.
    if (const QString pending = text(barcodeEntry).trimmed(); !pending.isEmpty()) {
        QPointer<ProduitEditorState> alive(this);
        const bool added = co_await barcodes_.tryAdd(pending, BarcodeEntry::typed);
        if (!alive) co_return;
        if (!added) {
            emit refusedAt(barcodeEntry);
            co_return;
        }
        // The code now belongs to barcodes_. Left in the entry, it would be added again by the
        // next save.
        texts_.erase(barcodeEntry);
        emit formReset();
    }
    if (!validateForm()) {
        emit refusedAt(firstFieldInError());
        co_return;
    }
    if (!sources_.session.can(UserAction::ajouterModifierDesProduits)) {
        emitToast(false, CatalogueRights::refusedKey, kSaveError);
        co_return;
    }
    const docdb::Map values = formValues();
    if (const auto refusal = EditorRules::validate(values)) {
        emitToast(false, refusal->messageKey, refusal->titleKey);
        co_return;
    }
    // Built after the pending code was taken in, since buildPayload() reads the barcodes from
    // barcodes_ and not from values.
    docdb::Map payload = buildPayload(values);
    // An edited product skips the name look-up, so renaming it to a name already in use brings no
    // merge question.
    if (!isNew()) {
        co_await updateProduct(std::move(payload));
        co_return;
    }
    QPointer<ProduitEditorState> alive(this);
    emit waiting(true);
    std::optional<Produit> found;
    try {
        // A look-up that throws leaves found empty, which leads to a plain create without the
        // duplicate question.
        auto lookup = Produit::findByNameInBoutique(sources_.guard, sources_.db, args_.boutique.id, text(nom));
        found = co_await lookup;
    } catch (const std::exception& e) {
        qCWarning(lcEditorSave) << "name look-up failed, product created without it:" << e.what();
    }
    if (!alive) co_return;
    emit waiting(false);
    if (!found) {
        co_await createProduct(std::move(payload));
        co_return;
    }
    const std::optional<ProduitDuplicateAction> action = co_await ports_.askDuplicate(*found, payload);
    // A dismissed sheet and the cancel answer both end here with nothing written and the form as
    // it was.
    if (!alive || !action || *action == ProduitDuplicateAction::cancel) co_return;
    if (*action == ProduitDuplicateAction::merge)
        co_await mergeIntoExisting(std::move(payload), *found);
    else
        co_await createProduct(std::move(payload));
}

// The record comes first because the stock entry, the picture and the digital files all need its
// id. If that create fails, the form is kept for another try. Later failures do not undo the
// product: the remaining steps still run and the form is cleared at the end.
QCoro::Task<void> ProduitEditorState::createProduct(docdb::Map payload) {
    // The opening stock goes in as the entry it is, so the journal explains the first figure.
    const qint64 opening = editorSaveIsTrue(payload.value(EditorSaveK::suivreStock)) ? std::max<qint64>(0, payload.value(EditorSaveK::stock).toInt()) : 0;
    // With tracking on and 12 typed, opening is 12 and the record starts at 0, so the entry brings
    // it to 12; a record created with 12 would end at 24. With tracking off or a negative figure,
    // opening is 0 and no entry is written.
    if (payload.contains(EditorSaveK::stock)) payload.insert(EditorSaveK::stock, qint64(0));
    QString id;
    try {
        id = Produit::create(sources_.session, sources_.guard, sources_.db, payload).id();
    } catch (...) {
        reportFailure(std::current_exception());
        co_return;
    }
    QPointer<ProduitEditorState> alive(this);
    emit waiting(true);
    if (opening > 0) {
        // Stays false both when the write throws and when it answers false, so one message covers
        // the two cases.
        bool written = false;
        try {
            auto write = MouvementWrite::write(openingStock(id, payload, opening), sources_.db, sources_.guard, sources_.clock,
                                               LedgerCommitter(sources_.guard));
            written = co_await write;
        } catch (const std::exception& e) {
            qCWarning(lcEditorSave) << "opening stock not written:" << e.what();
        }
        if (!alive) co_return;
        if (!written) emitToast(false, QStringLiteral("opening_stock_not_written"), kSaveError);
    }
    if (const std::optional<QString> picked = picture_.pickedImage()) co_await picture_.upload(id, *picked);
    if (!alive) co_return;
    try {
        auto flush = digital_->flushPendingDigitalAssets(id);
        co_await flush;
    } catch (...) {
        // The failure may arrive after the editor was closed, so alive is tested before the toast
        // as well as after the block.
        if (alive)
            emitToast(false, QStringLiteral("digital_upload_after_create_failed"), kSaveError,
                      TrParams{{QStringLiteral("error"), CatalogueFeedback::failureText(std::current_exception())}});
    }
    if (!alive) co_return;
    emit waiting(false);
    // Comes after the flush, which works on the pending files, and runs even when the flush
    // failed, so they do not pass to the next product.
    digital_->resetForNewProduct();
    try {
        // Must precede the clearing of the form. If the payload cannot be read back, saved_ stays
        // empty and no sale units are offered, but the product itself exists.
        saved_ = Produit::fromJson(id, CatalogueCreation::produitData(payload));
    } catch (const std::exception& e) {
        qCWarning(lcEditorSave) << "saved product not kept for its sale units:" << e.what();
    }
    clearForNextProduct(true);
    emitToast(true, QStringLiteral("product_added_success"), kSaveTitle);
}

// The edited product wins over the one last saved. Without a product or without an id there is no
// target, and openSaleUnits() then does nothing.
std::optional<ProduitDetailArgs> ProduitEditorState::saleUnitsTarget() const {
    const std::optional<Produit>& p = args_.produit ? args_.produit : saved_;
    if (!p || p->id.isEmpty()) return std::nullopt;
    return ProduitDetailArgs{*p, args_.boutique};
}

void ProduitEditorState::openSaleUnits() {
    if (const std::optional<ProduitDetailArgs> target = saleUnitsTarget()) nav_.push(ProduitDetailArgs::route, target->toMap());
}

// Expects created with its stock already set to 0 by createProduct(); with the typed figure still
// in it, the journal's copy would show units that the entry is only about to add.
MouvementDraft ProduitEditorState::openingStock(const QString& produitId, const docdb::Map& created, qint64 units) const {
    docdb::Map shop = args_.boutique.toJson();
    shop.remove(QStringLiteral("logo"));
    // The journal's copy of the product as it was made, before its stock came in.
    const Produit produit = Produit::fromJson(produitId, CatalogueCreation::produitData(created));
    return MouvementDraft{shop, Mouvement::entree, ::tr(QStringLiteral("initial_stock")), {{produit, units, std::nullopt}}};
}

// Takes the payload and the product by value, so the coroutine frame owns them across the waits.
QCoro::Task<void> ProduitEditorState::mergeIntoExisting(docdb::Map payload, Produit existing) {
    QPointer<ProduitEditorState> alive(this);
    ProduitMerge::MergeOutcome outcome;
    emit waiting(true);
    try {
        auto merge = ProduitMerge::mergeFromIncoming(sources_, existing, SearchTerms::dedupeBarcodes(barcodes_.codes()), payload,
                                                 picture_.pickedImage());
        outcome = co_await merge;
    } catch (...) {
        if (alive) {
            emit waiting(false);
            reportFailure(std::current_exception());
        }
        co_return;
    }
    if (!alive) co_return;
    emit waiting(false);
    if (outcome.pictureFailed) emitToast(false, QStringLiteral("image_upload_failed"), kSaveError);
    // The entry stays on screen when its stock did not go in, so it can be merged again.
    if (outcome.stockRefused) {
        // The merge writes the other fields before it tries the stock, so those are already in the
        // record at this point.
        emitToast(false, QStringLiteral("stock_batch_failed"), kSaveError);
        co_return;
    }
    // The sale units opened next are those of the product that received the merge.
    saved_ = existing;
    clearForNextProduct(false);
    emitToast(true, QStringLiteral("product_merged_success"), kSaveTitle);
}

// Needs args_.produit to be set, which is why save() comes here only when the product is not new.
QCoro::Task<void> ProduitEditorState::updateProduct(docdb::Map payload) {
    Produit& produit = *args_.produit;
    const docdb::Map patch = WholesalePrices::applyProductPricesToSingleConditionnement(produit.conditionnements, payload);
    try {
        produit.update(sources_.session, sources_.guard, sources_.db, patch);
    } catch (...) {
        reportFailure(std::current_exception());
        co_return;
    }
    // The record follows what was written, so a second save compares with it.
    docdb::Map now = produit.toJson();
    // Replays the patch on the copy in memory. A delete marker is an instruction to the database,
    // so its key is removed instead of the marker being stored as a value.
    for (const auto& [key, value] : patch) {
        if (EditorRules::isDeleteMarker(value)) now.remove(key);
        else now.insert(key, value);
    }
    try {
        produit = Produit::fromJson(produit.id, now);
    } catch (const records::RecordError& e) {
        qCWarning(lcEditorSave) << "edited product kept as opened:" << e.field();
    }
    QPointer<ProduitEditorState> alive(this);
    if (picture_.awaitsUpload()) {
        emit waiting(true);
        co_await picture_.uploadAwaiting(produit.id);
        if (!alive) co_return;
        emit waiting(false);
    }
    // Reached only once the record is written, so a refused update leaves the form marked as
    // changed.
    markClean();
    emitToast(true, QStringLiteral("product_file_updated_success"), kSaveTitle);
}
