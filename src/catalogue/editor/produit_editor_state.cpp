#include "catalogue/editor/produit_editor_state.h"

#include "foundation/navigator.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/catalogue_creation.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/editor/editor_draft.h"
#include "catalogue/failure_text.h"
#include "catalogue/wholesale_prices.h"
#include "clock/clock.h"
#include "foundation/file_picker.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/scoped_flag.h"
#include "foundation/search_terms.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "stock/mouvement.h"
#include "stock/mouvement_write.h"

#include <QLoggingCategory>
#include <QPointer>

namespace K = ProduitKeys;
using S = ProduitEditorState;

namespace {
Q_LOGGING_CATEGORY(lcEditor, "dorvik.catalogue.editor")

const QString kError = QStringLiteral("error");
const QString kSavedTitle = QStringLiteral("operation_successful");

void logFailure(const char* what, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << what << e.what();
    } catch (...) {
        qCWarning(lcEditor) << what;
    }
}

bool editorIsTrue(const docdb::Value& v) { return v.isBool() && v.toBool(); }

bool isMoney(const QString& field) {
    return field == S::prixVente || field == S::prixAchat || field == S::prixGros;
}
}  // namespace

ProduitEditorState::ProduitEditorState(ProduitEditorArgs args, ProduitEditorPorts& ports, FilePicker& picker,
                                       Navigator& nav, CatalogueSources sources, QObject* parent)
    : QObject(parent), args_(std::move(args)), ports_(ports), picker_(picker), sources_(std::move(sources)), store_(sources_.store), traits_(EditorRules::ShopTraits::of(args_.boutique)), nav_(nav) {
    const EditorRules::StartState start =
        EditorRules::startState(traits_, args_.produit, args_.fromCategorie ? args_.categorieId : std::nullopt);
    suivreStock_ = start.suivreStock;
    suivrePeremption_ = start.suivrePeremption;
    sendSms_ = start.sendSms;
    includePrice_ = start.includePrice;
    publieEnLigne_ = start.publieEnLigne;
    passageCuisine_ = start.passageCuisine;
    tarifAuPoids_ = start.tarifAuPoids;
    tva_ = start.tva;
    productType_ = start.productType;
    barcodes_ = start.barcodes;
    selectedCategorieId_ = start.selectedCategorieId;
    if (const auto& p = args_.produit) {
        const int decimals = MoneyField::decimalsOf(args_.boutique.devise);
        texts_[nom] = p->nom;
        texts_[description] = p->description.value_or(QString());
        texts_[prixVente] = MoneyField::textOfStored(p->prixVente, decimals);
        texts_[prixAchat] = MoneyField::textOfStored(p->prixAchat, decimals);
        if (p->prixGros) texts_[prixGros] = MoneyField::textOfStored(*p->prixGros, decimals);
        if (p->seuilGros) texts_[seuilGros] = QString::number(*p->seuilGros);
        if (p->seuilCritique) texts_[seuilCritique] = QString::number(*p->seuilCritique);
        texts_[roleCadeau] = p->roleCadeau.value_or(QString());
    }
    ownDigital_ = std::make_unique<ProduitDigitalSectionState>(
        sources_, args_.boutique, args_.produit, currentEntrepriseId(), [this](const QString& type) { onProductTypeChanged(type); },
        picker, nav);
    digital_ = ownDigital_.get();
    clean_ = form();
    if (const auto draft = EditorDraft::read(store_, EditorDraft::key(args_.boutique.id, currentProduitId()))) {
        restore(*draft);
        restoredDraft_ = true;
    }
}

namespace {
namespace D {
const QString texts = QStringLiteral("texts");
const QString switches = QStringLiteral("switches");
const QString type = QStringLiteral("type");
const QString categorie = QStringLiteral("categorie");
const QString barcodes = QStringLiteral("barcodes");
}  // namespace D
}  // namespace

docdb::Map ProduitEditorState::form() const {
    docdb::Map texts;
    for (const auto& [field, value] : texts_)
        if (!value.isEmpty()) texts.insert(field, value);
    docdb::Map switches{{K::suivreStock, suivreStock_},  {K::suivrePeremption, suivrePeremption_},
                        {K::sendSms, sendSms_},          {K::includePrice, includePrice_},
                        {K::publieEnLigne, publieEnLigne_}, {K::passageCuisine, passageCuisine_},
                        {K::tarifAuPoids, tarifAuPoids_}, {K::tva, tva_}};
    docdb::Array codes;
    for (const QString& c : barcodes_) codes.push_back(c);
    return docdb::Map{{D::texts, texts},
                      {D::switches, switches},
                      {D::type, productType_},
                      {D::categorie, selectedCategorieId_ ? docdb::Value(*selectedCategorieId_) : docdb::Value()},
                      {D::barcodes, codes}};
}

void ProduitEditorState::restore(const docdb::Map& draft) {
    for (const auto& [field, value] : draft.value(D::texts).toMap())
        if (value.isString()) texts_[field] = value.toString();
    // The type is the digital section's: switches kept under another type would not fit this one.
    if (draft.value(D::type) == docdb::Value(productType_)) {
        const docdb::Map sw = draft.value(D::switches).toMap();
        const auto take = [&](const QString& key, bool& into) {
            if (const docdb::Value v = sw.value(key); v.isBool()) into = v.toBool();
        };
        take(K::suivreStock, suivreStock_);
        take(K::suivrePeremption, suivrePeremption_);
        take(K::sendSms, sendSms_);
        take(K::includePrice, includePrice_);
        take(K::publieEnLigne, publieEnLigne_);
        take(K::passageCuisine, passageCuisine_);
        take(K::tarifAuPoids, tarifAuPoids_);
        take(K::tva, tva_);
    }
    if (const docdb::Value c = draft.value(D::categorie); c.isString()) selectedCategorieId_ = c.toString();
    barcodes_.clear();
    for (const docdb::Value& v : draft.value(D::barcodes).toArray())
        if (v.isString()) barcodes_.append(v.toString());
}

void ProduitEditorState::leave() {
    const QString key = EditorDraft::key(args_.boutique.id, currentProduitId());
    if (hasUnsavedChanges()) EditorDraft::keep(store_, key, form());
    else EditorDraft::drop(store_, key);
}

void ProduitEditorState::markClean() {
    clean_ = form();
    EditorDraft::drop(store_, EditorDraft::key(args_.boutique.id, currentProduitId()));
}

void ProduitEditorState::attachDigitalSection(ProduitDigitalSectionState& mounted) {
    digital_ = &mounted;
    ownDigital_.reset();
}

ProduitEditorState::~ProduitEditorState() = default;

QCoro::Task<void> ProduitEditorState::loadCategories() {
    try {
        auto read = getQueryOfflineSafe(sources_.guard, Categorie::get(sources_.db, args_.boutique.id));
        const docdb::QuerySnapshot snap = co_await read;
        std::vector<Categorie> loaded;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            try {
                loaded.push_back(Categorie::fromJson(doc.id(), doc.data()));
            } catch (const records::RecordError& e) {
                qCWarning(lcEditor) << "skipped unreadable category" << doc.id() << e.field();
            }
        }
        EditorRules::sortCategories(loaded);
        categories_ = std::move(loaded);
    } catch (...) {
        reportFailure(std::current_exception());
    }
    emit changed();
}

std::optional<QString> ProduitEditorState::currentEntrepriseId() const {
    const auto id = records::textForm(args_.boutique.entreprise.value(QStringLiteral("id")));
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

bool ProduitEditorState::showStockSection() const {
    return productType_ == LivraisonTypes::physique && traits_.sellsPhysical;
}

std::vector<ProduitEditorState::CategoryEntry> ProduitEditorState::categoryEntries() const {
    std::vector<CategoryEntry> out{{EditorRules::createCategoryValue, ::tr(QStringLiteral("create_category")), true}};
    for (const Categorie& c : categories_)
        if (!c.id.isEmpty()) out.push_back({c.id, c.nom, false});
    return out;
}

std::optional<QString> ProduitEditorState::chooserValue() const {
    if (!selectedCategorieId_) return std::nullopt;
    for (const Categorie& c : categories_)
        if (c.id == *selectedCategorieId_) return selectedCategorieId_;
    return std::nullopt;
}

// ---- Fields

bool ProduitEditorState::isNumberField(const QString& field) const {
    return field == seuilGros || field == stock || field == seuilCritique;
}

QString ProduitEditorState::text(const QString& field) const {
    const auto it = texts_.find(field);
    return it == texts_.end() ? QString() : it->second;
}

void ProduitEditorState::setText(const QString& field, const QString& value) {
    QString kept = value;
    if (isNumberField(field)) {
        kept = EditorRules::digitsOnly(value);
    } else if (isMoney(field)) {
        // Digits, the group spaces the field writes, and a decimal comma for a cents currency.
        const bool cents = MoneyField::decimalsOf(args_.boutique.devise) > 0;
        kept.clear();
        for (const QChar c : value)
            if (c.isDigit() || c.isSpace() || (cents && (c == QLatin1Char(',') || c == QLatin1Char('.')))) kept.append(c);
    }
    texts_[field] = kept;
    errors_.erase(field);
    emit changed();
}

QString ProduitEditorState::fieldError(const QString& field) const {
    const auto it = errors_.find(field);
    return it == errors_.end() ? QString() : it->second;
}

void ProduitEditorState::setSuivreStock(bool on) {
    suivreStock_ = on;
    if (!on) suivrePeremption_ = false;
    emit changed();
}
void ProduitEditorState::setSuivrePeremption(bool on) { suivrePeremption_ = on, emit changed(); }
void ProduitEditorState::setSendSms(bool on) { sendSms_ = on, emit changed(); }
void ProduitEditorState::setIncludePrice(bool on) { includePrice_ = on, emit changed(); }
void ProduitEditorState::setPublieEnLigne(bool on) { publieEnLigne_ = on, emit changed(); }
void ProduitEditorState::setPassageCuisine(bool on) { passageCuisine_ = on, emit changed(); }
void ProduitEditorState::setTarifAuPoids(bool on) { tarifAuPoids_ = on, emit changed(); }
void ProduitEditorState::setTva(bool on) { tva_ = on, emit changed(); }

void ProduitEditorState::onProductTypeChanged(const QString& type) {
    const bool wasPhysical = productType_ == LivraisonTypes::physique;
    productType_ = type;
    if (type == LivraisonTypes::physique) {
        if (physicalSwitches_) {
            std::tie(suivreStock_, suivrePeremption_) = *std::exchange(physicalSwitches_, std::nullopt);
        } else if (isNew() && traits_.pressing) {
            suivreStock_ = false;
        }
    } else {
        if (wasPhysical) physicalSwitches_ = std::pair(suivreStock_, suivrePeremption_);
        suivreStock_ = false;
        suivrePeremption_ = false;
    }
    emit changed();
}

// ---- Categories

QCoro::Task<void> ProduitEditorState::chooseCategory(QString value) {
    if (value == EditorRules::createCategoryValue) {
        emit changed();  // the chooser goes back to the previous choice
        co_await showCreateCategorySheet();
        co_return;
    }
    selectedCategorieId_.reset();
    if (!value.isEmpty()) selectedCategorieId_ = value;
    errors_.erase(categorie);
    emit changed();
}

QCoro::Task<void> ProduitEditorState::showCreateCategorySheet() {
    if (args_.boutique.id.isEmpty()) co_return;
    QPointer<ProduitEditorState> alive(this);
    const std::optional<Categorie> made = co_await ports_.createCategory();
    if (alive && made) applySelectedCategory(*made);
}

void ProduitEditorState::applySelectedCategory(const Categorie& c) {
    const bool known = std::any_of(categories_.begin(), categories_.end(), [&](const Categorie& k) { return k.id == c.id; });
    if (!known) {
        categories_.push_back(c);
        EditorRules::sortCategories(categories_);
    }
    selectedCategorieId_ = c.id;
    errors_.erase(categorie);
    emit changed();
}

// ---- Barcodes

QCoro::Task<bool> ProduitEditorState::tryAddBarcode(QString raw, BarcodeEntry entry) {
    const std::optional<QString> code = BarcodeIntegrity::accept(raw);
    if (!code || code->isEmpty()) {
        // Scanning again cannot mend a digit typed wrong.
        const bool typedWrong = entry == BarcodeEntry::typed && !BarcodeIntegrity::clean(raw).isEmpty();
        emitToast(false, typedWrong ? QStringLiteral("barcode_check_digit_mismatch") : QStringLiteral("barcode_unreadable"),
                  kError);
        co_return false;
    }
    for (const QString& held : barcodes_)
        if (BarcodeIntegrity::equivalent(*code, held)) {
            emitToast(false, QStringLiteral("barcode_already_added"), QStringLiteral("duplicate"));
            co_return false;
        }
    QPointer<ProduitEditorState> alive(this);
    std::optional<Produit> other;
    std::optional<QString> exclude;
    if (args_.produit) exclude = args_.produit->id;
    try {
        auto lookup = Produit::findByBarcodeInBoutique(sources_.guard, sources_.db, *code, args_.boutique.id, exclude);
        other = co_await lookup;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "barcode look-up failed, code taken:" << e.what();
    }
    if (!alive) co_return false;
    if (other) {
        emitToast(false, QStringLiteral("barcode_used_by_product"), QStringLiteral("duplicate"),
                  TrParams{{QStringLiteral("product"), other->nom}});
        co_return false;
    }
    barcodes_.append(*code);
    emit changed();
    emitToast(true, QStringLiteral("barcode_saved_success"), kSavedTitle);
    co_return true;
}

QCoro::Task<bool> ProduitEditorState::confirmRemoveBarcode(int index) {
    if (index < 0 || index >= barcodes_.size()) co_return false;
    const QString code = barcodes_.at(index);
    QPointer<ProduitEditorState> alive(this);
    QString message = ::tr(QStringLiteral("confirm_delete_barcode"));
    message.replace(QStringLiteral("{barcode}"), code);
    auto asked = ports_.confirm(::tr(QStringLiteral("delete_barcode")), message);
    const bool yes = co_await asked;
    // The list may have changed while the dialog was open: remove that code, not a position.
    if (!alive || !yes) co_return false;
    const qsizetype at = barcodes_.indexOf(code);
    if (at < 0) co_return false;
    barcodes_.removeAt(at);
    emit changed();
    co_return true;
}

// ---- Picture

QString ProduitEditorState::shownImage() const {
    if (pickedImage_ && !pictureUploadFailed_) return *pickedImage_;
    if (args_.produit && !args_.produit->image.contains(ProduitDefaults::placeholderMarker)) return args_.produit->image;
    return ProduitDefaults::placeholderImage;
}

QCoro::Task<void> ProduitEditorState::selectImage(PictureSource source) {
    if (source == PictureSource::camera && !ports_.hasCamera()) co_return;
    QPointer<ProduitEditorState> alive(this);
    std::optional<QString> file;
    if (source == PictureSource::camera) {
        auto taken = ports_.takePhoto();
        file = co_await taken;
    } else {
        auto picked = picker_.pick(FilePick{FilePick::Kind::picture, {}, trKey("from_gallery"), false});
        const std::vector<PickedFile> files = co_await picked;
        if (!files.empty()) file = files.front().path;
    }
    if (alive && file && !file->isEmpty()) co_await handlePickedImage(*file);
}

QCoro::Task<void> ProduitEditorState::handlePickedImage(QString localFile) {
    if (isNew()) {
        pickedImage_ = localFile;
        emit changed();
        co_return;
    }
    QPointer<ProduitEditorState> alive(this);
    auto asked = ports_.confirm(::tr(QStringLiteral("confirm")), ::tr(QStringLiteral("confirm_update_product_image")));
    const bool yes = co_await asked;
    if (!alive || !yes) co_return;
    pickedImage_ = localFile;
    imageUploading_ = true;
    emit changed();
    const bool uploaded = co_await uploadPicture(args_.produit->id, localFile);
    if (!alive) co_return;
    imageUploading_ = false;
    pictureUploadFailed_ = !uploaded;
    pictureAwaitsSave_ = false;
    emit changed();
    if (uploaded) emitToast(true, QStringLiteral("image_updated_success"), kSavedTitle);
}

QCoro::Task<bool> ProduitEditorState::uploadPicture(QString produitId, QString localFile) {
    QPointer<ProduitEditorState> alive(this);
    try {
        auto upload = Produit::updateImage(sources_.session, sources_.guard, sources_.db, sources_.files, produitId, localFile);
        const std::optional<QString> url = co_await upload;
        if (alive && url && args_.produit && args_.produit->id == produitId) args_.produit->image = *url;
        co_return true;
    } catch (...) {
        logFailure("product picture not stored:", std::current_exception());
        if (alive) {
            if (CatalogueRights::isRefusal(std::current_exception()))
                emitToast(false, CatalogueRights::refusedKey, kError);
            else
                emitToast(false, QStringLiteral("image_upload_failed"), kError);
        }
    }
    co_return false;
}

// ---- The product assistant

std::optional<QString> ProduitEditorState::currentProduitId() const {
    if (!args_.produit) return std::nullopt;
    return args_.produit->id;
}

void ProduitEditorState::addCategory(const Categorie& c) {
    if (std::any_of(categories_.begin(), categories_.end(), [&](const Categorie& k) { return k.id == c.id; })) return;
    categories_.push_back(c);
    EditorRules::sortCategories(categories_);
    emit changed();
}

void ProduitEditorState::setSelectedCategorieId(const QString& id) {
    selectedCategorieId_ = id;
    errors_.erase(categorie);
    emit changed();
}

void ProduitEditorState::setPreparedPicture(const QString& localFile) {
    pickedImage_ = localFile;
    pictureUploadFailed_ = false;
    pictureAwaitsSave_ = !isNew();
    emit changed();
}

void ProduitEditorState::resetAfterAiJobStarted() {
    const EditorRules::StartState start = EditorRules::startState(traits_, std::nullopt, std::nullopt);
    suivreStock_ = start.suivreStock;
    suivrePeremption_ = false;
    sendSms_ = true;
    includePrice_ = true;
    publieEnLigne_ = start.publieEnLigne;
    passageCuisine_ = false;
    tarifAuPoids_ = false;
    tva_ = false;
    clearForNextProduct(false);
}

// ---- Save

docdb::Map ProduitEditorState::formValues() const {
    const QString& devise = args_.boutique.devise;
    const auto money = [&](const QString& f) { return MoneyField::parse(text(f), devise).value_or(0); };
    const auto number = [&](const QString& f) { return text(f).isEmpty() ? qint64(0) : text(f).toLongLong(); };
    docdb::Map v;
    v.insert(K::nom, text(nom));
    v.insert(K::description, text(description));
    v.insert(K::categorie, selectedCategorieId_.value_or(QString()));
    v.insert(K::prixVente, money(prixVente));
    if (showPurchasePrice()) v.insert(K::prixAchat, money(prixAchat));
    v.insert(K::prixGros, money(prixGros));
    v.insert(K::seuilGros, number(seuilGros));
    if (showStockSection()) {
        v.insert(K::suivreStock, suivreStock_);
        if (showExpirySwitch()) v.insert(K::suivrePeremption, suivrePeremption_);
        if (showInitialStock()) v.insert(K::stock, number(stock));
        if (showCriticalThreshold()) v.insert(K::seuilCritique, number(seuilCritique));
    }
    if (traits_.showsMessages()) {
        v.insert(K::sendSms, sendSms_);
        v.insert(K::includePrice, includePrice_);
    }
    if (traits_.cargo) v.insert(K::tarifAuPoids, tarifAuPoids_);
    v.insert(K::publieEnLigne, publieEnLigne_);
    if (traits_.showsRoleCadeau()) v.insert(K::roleCadeau, text(roleCadeau));
    if (traits_.hospitality) v.insert(K::passageCuisine, passageCuisine_);
    if (traits_.vat) v.insert(K::tva, tva_);
    return v;
}

bool ProduitEditorState::validateForm() {
    errors_.clear();
    if (text(nom).trimmed().isEmpty()) errors_[nom] = ::tr(QStringLiteral("required"));
    if (!chooserValue()) errors_[categorie] = ::tr(QStringLiteral("required"));
    emit changed();
    return errors_.empty();
}

QString ProduitEditorState::firstFieldInError() const {
    for (const QString& field : {nom, categorie})
        if (errors_.count(field)) return field;
    return errors_.empty() ? QString() : errors_.begin()->first;
}

docdb::Map ProduitEditorState::buildPayload(const docdb::Map& values) const {
    EditorRules::PayloadInput in;
    in.isNew = isNew();
    in.shop = &args_.boutique;
    in.traits = traits_;
    if (args_.produit) in.storedRoleCadeau = args_.produit->roleCadeau;
    in.suivreStock = suivreStock_;
    in.suivrePeremption = suivrePeremption_;
    in.publieEnLigne = publieEnLigne_;
    in.tarifAuPoids = tarifAuPoids_;
    in.barcodes = barcodes_;
    in.categories = &categories_;
    in.digitalPatch = digital_->buildPatch();
    return EditorRules::preparePayload(values, in);
}

QCoro::Task<void> ProduitEditorState::save() {
    if (saving_) co_return;
    ScopedFlag busy(saving_);
    if (saved_) {
        saved_.reset();
        emit changed();
    }
    // A code typed without its add button is meant for the product: it gets the add's checks
    // here, and a code they refuse stops the save rather than being lost.
    if (const QString pending = text(barcodeEntry).trimmed(); !pending.isEmpty()) {
        QPointer<ProduitEditorState> alive(this);
        const bool added = co_await tryAddBarcode(pending, BarcodeEntry::typed);
        if (!alive) co_return;
        if (!added) {
            emit refusedAt(barcodeEntry);
            co_return;
        }
        texts_.erase(barcodeEntry);
        emit formReset();
    }
    if (!validateForm()) {
        emit refusedAt(firstFieldInError());
        co_return;
    }
    if (!sources_.session.can(UserAction::ajouterModifierDesProduits)) {
        emitToast(false, CatalogueRights::refusedKey, kError);
        co_return;
    }
    const docdb::Map values = formValues();
    if (const auto refusal = EditorRules::validate(values)) {
        emitToast(false, refusal->messageKey, refusal->titleKey);
        co_return;
    }
    docdb::Map payload = buildPayload(values);
    if (!isNew()) {
        co_await updateProduct(std::move(payload));
        co_return;
    }
    QPointer<ProduitEditorState> alive(this);
    emit waiting(true);
    std::optional<Produit> found;
    try {
        auto lookup = Produit::findByNameInBoutique(sources_.guard, sources_.db, args_.boutique.id, text(nom));
        found = co_await lookup;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "name look-up failed, product created without it:" << e.what();
    }
    if (!alive) co_return;
    emit waiting(false);
    if (!found) {
        co_await createProduct(std::move(payload));
        co_return;
    }
    const std::optional<ProduitDuplicateAction> action = co_await ports_.askDuplicate(*found, payload);
    if (!alive || !action || *action == ProduitDuplicateAction::cancel) co_return;
    if (*action == ProduitDuplicateAction::merge)
        co_await mergeIntoExisting(std::move(payload), *found);
    else
        co_await createProduct(std::move(payload));
}

QCoro::Task<void> ProduitEditorState::createProduct(docdb::Map payload) {
    // The opening stock goes in as the entry it is, so the journal explains the first figure.
    const qint64 opening = editorIsTrue(payload.value(K::suivreStock)) ? std::max<qint64>(0, payload.value(K::stock).toInt()) : 0;
    if (payload.contains(K::stock)) payload.insert(K::stock, qint64(0));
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
        bool written = false;
        try {
            auto write = MouvementWrite::write(openingStock(id, payload, opening), sources_.db, sources_.guard, sources_.clock,
                                               LedgerCommitter(sources_.guard));
            written = co_await write;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "opening stock not written:" << e.what();
        }
        if (!alive) co_return;
        if (!written) emitToast(false, QStringLiteral("opening_stock_not_written"), kError);
    }
    if (pickedImage_) co_await uploadPicture(id, *pickedImage_);
    if (!alive) co_return;
    try {
        auto flush = digital_->flushPendingDigitalAssets(id);
        co_await flush;
    } catch (...) {
        if (alive)
            emitToast(false, QStringLiteral("digital_upload_after_create_failed"), kError,
                      TrParams{{QStringLiteral("error"), CatalogueFeedback::failureText(std::current_exception())}});
    }
    if (!alive) co_return;
    emit waiting(false);
    digital_->resetForNewProduct();
    try {
        saved_ = Produit::fromJson(id, CatalogueCreation::produitData(payload));
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "saved product not kept for its sale units:" << e.what();
    }
    clearForNextProduct(true);
    emitToast(true, QStringLiteral("product_added_success"), kSavedTitle);
}

std::optional<ProduitDetailArgs> ProduitEditorState::saleUnitsTarget() const {
    const std::optional<Produit>& p = args_.produit ? args_.produit : saved_;
    if (!p || p->id.isEmpty()) return std::nullopt;
    return ProduitDetailArgs{*p, args_.boutique};
}

void ProduitEditorState::openSaleUnits() {
    if (const std::optional<ProduitDetailArgs> target = saleUnitsTarget()) nav_.push(ProduitDetailArgs::route, target->toMap());
}

MouvementDraft ProduitEditorState::openingStock(const QString& produitId, const docdb::Map& created, qint64 units) const {
    docdb::Map shop = args_.boutique.toJson();
    shop.remove(QStringLiteral("logo"));
    // The journal's copy of the product as it was made, before its stock came in.
    const Produit produit = Produit::fromJson(produitId, CatalogueCreation::produitData(created));
    return MouvementDraft{shop, Mouvement::entree, ::tr(QStringLiteral("initial_stock")), {{produit, units, std::nullopt}}};
}

QCoro::Task<void> ProduitEditorState::mergeIntoExisting(docdb::Map payload, Produit existing) {
    QPointer<ProduitEditorState> alive(this);
    ProduitMerge::MergeOutcome outcome;
    emit waiting(true);
    try {
        auto merge = ProduitMerge::mergeFromIncoming(sources_, existing, SearchTerms::dedupeBarcodes(barcodes_), payload, pickedImage_);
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
    if (outcome.pictureFailed) emitToast(false, QStringLiteral("image_upload_failed"), kError);
    // The entry stays on screen when its stock did not go in, so it can be merged again.
    if (outcome.stockRefused) {
        emitToast(false, QStringLiteral("stock_batch_failed"), kError);
        co_return;
    }
    saved_ = existing;
    clearForNextProduct(false);
    emitToast(true, QStringLiteral("product_merged_success"), kSavedTitle);
}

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
    for (const auto& [key, value] : patch) {
        if (EditorRules::isDeleteMarker(value)) now.remove(key);
        else now.insert(key, value);
    }
    try {
        produit = Produit::fromJson(produit.id, now);
    } catch (const records::RecordError& e) {
        qCWarning(lcEditor) << "edited product kept as opened:" << e.field();
    }
    QPointer<ProduitEditorState> alive(this);
    if ((pictureUploadFailed_ || pictureAwaitsSave_) && pickedImage_) {
        emit waiting(true);
        const bool uploaded = co_await uploadPicture(produit.id, *pickedImage_);
        if (!alive) co_return;
        emit waiting(false);
        pictureUploadFailed_ = !uploaded && !pictureAwaitsSave_;
        if (uploaded) pictureAwaitsSave_ = false;
        emit changed();
    }
    markClean();
    emitToast(true, QStringLiteral("product_file_updated_success"), kSavedTitle);
}

void ProduitEditorState::clearForNextProduct(bool resetType) {
    texts_.clear();
    errors_.clear();
    pickedImage_.reset();
    pictureUploadFailed_ = false;
    pictureAwaitsSave_ = false;
    barcodes_.clear();
    physicalSwitches_.reset();
    selectedCategorieId_ = args_.fromCategorie ? args_.categorieId : std::nullopt;
    if (resetType) productType_ = digital_->typeLivraison();
    markClean();
    emit formReset();
    emit changed();
}

void ProduitEditorState::emitToast(bool success, const QString& messageKey, const QString& titleKey,
                                   const TrParams& params) {
    emit toast(success, ::trParams(messageKey, params), ::tr(titleKey));
}

void ProduitEditorState::reportFailure(const std::exception_ptr& error) {
    emit toast(false, CatalogueFeedback::failureText(error), ::tr(kError));
}
