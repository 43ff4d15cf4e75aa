/*
 * Holds the product form's texts, switches and type, and joins them to the category, barcode and
 * picture parts, whose signals it relays. The constructor fills the form from the shop's defaults
 * and the edited product, takes a snapshot in clean_, then lays any stored draft on top. form() is
 * the common measure: the unsaved-changes test compares it with clean_, and leave() stores it as
 * the draft. Code that resets or saves the form must therefore call markClean() after its last
 * change to a value.
 */
#include "catalogue/editor/produit_editor_state.h"

#include "foundation/navigator.h"

#include "catalogue/editor/editor_draft.h"
#include "catalogue/failure_text.h"
#include "foundation/money_field.h"
#include "foundation/record_fields.h"

namespace K = ProduitKeys;
using S = ProduitEditorState;

namespace {
const QString kError = QStringLiteral("error");

bool isMoney(const QString& field) {
    return field == S::prixVente || field == S::prixAchat || field == S::prixGros;
}
}  // namespace

// The parts are given references into args_ and sources_, so those members must stay declared
// before them: members are built in declaration order and destroyed in reverse.
ProduitEditorState::ProduitEditorState(ProduitEditorArgs args, ProduitEditorPorts& ports, FilePicker& picker,
                                       Navigator& nav, CatalogueSources sources, QObject* parent)
    : QObject(parent), args_(std::move(args)), ports_(ports), sources_(std::move(sources)), store_(sources_.store),
      traits_(EditorRules::ShopTraits::of(args_.boutique)), nav_(nav),
      categories_(ports, sources_, args_.boutique.id, std::nullopt), barcodes_(ports, sources_, args_.boutique.id, args_.produit),
      picture_(ports, picker, sources_, args_.produit) {
    connectParts();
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
    barcodes_.setCodes(start.barcodes);
    // Restored silently: the constructor is still filling the form, and no choice has been made by
    // the user.
    categories_.restoreSelected(start.selectedCategorieId);
    if (const auto& p = args_.produit) {
        // Stored amounts are turned into text with the number of decimals of the shop's currency.
        const int decimals = MoneyField::decimalsOf(args_.boutique.devise);
        texts_[nom] = p->nom;
        texts_[description] = p->description.value_or(QString());
        texts_[prixVente] = MoneyField::textOfStored(p->prixVente, decimals);
        texts_[prixAchat] = MoneyField::textOfStored(p->prixAchat, decimals);
        // Absent optional numbers get no text at all, so the field reads as empty rather than as
        // 0.
        if (p->prixGros) texts_[prixGros] = MoneyField::textOfStored(*p->prixGros, decimals);
        if (p->seuilGros) texts_[seuilGros] = QString::number(*p->seuilGros);
        if (p->seuilCritique) texts_[seuilCritique] = QString::number(*p->seuilCritique);
        texts_[roleCadeau] = p->roleCadeau.value_or(QString());
    }
    // A section of the editor's own reports type changes until the page attaches the one it shows.
    ownDigital_ = std::make_unique<ProduitDigitalSectionState>(
        sources_, args_.boutique, args_.produit, currentEntrepriseId(), [this](const QString& type) { onProductTypeChanged(type); },
        picker, nav);
    digital_ = ownDigital_.get();
    // The snapshot must precede the draft. Taken after it, a restored draft would look unchanged,
    // and leave() would drop it.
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
    // Empty texts are left out, so typing 12 in a field that was empty and erasing it again leaves
    // the form equal to clean_.
    for (const auto& [field, value] : texts_)
        if (!value.isEmpty()) texts.insert(field, value);
    docdb::Map switches{{K::suivreStock, suivreStock_},  {K::suivrePeremption, suivrePeremption_},
                        {K::sendSms, sendSms_},          {K::includePrice, includePrice_},
                        {K::publieEnLigne, publieEnLigne_}, {K::passageCuisine, passageCuisine_},
                        {K::tarifAuPoids, tarifAuPoids_}, {K::tva, tva_}};
    docdb::Array codes;
    for (const QString& c : barcodes_.codes()) codes.push_back(c);
    // The picture and the field errors are not part of this map, so they neither count as unsaved
    // changes nor reach the draft.
    return docdb::Map{{D::texts, texts},
                      {D::switches, switches},
                      {D::type, productType_},
                      {D::categorie, categories_.selectedId() ? docdb::Value(*categories_.selectedId()) : docdb::Value()},
                      {D::barcodes, codes}};
}

void ProduitEditorState::restore(const docdb::Map& draft) {
    for (const auto& [field, value] : draft.value(D::texts).toMap())
        if (value.isString()) texts_[field] = value.toString();
    // The type is the digital section's: switches kept under another type would not fit this one.
    if (draft.value(D::type) == docdb::Value(productType_)) {
        const docdb::Map sw = draft.value(D::switches).toMap();
        // A switch that is missing from the draft or is not a boolean keeps the value the form
        // started with.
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
    if (const docdb::Value c = draft.value(D::categorie); c.isString()) categories_.restoreSelected(c.toString());
    QStringList codes;
    for (const docdb::Value& v : draft.value(D::barcodes).toArray())
        if (v.isString()) codes.append(v.toString());
    // The draft's codes replace the starting ones, even when its list is empty, so codes removed
    // before leaving stay removed.
    barcodes_.setCodes(std::move(codes));
}

// The key combines the shop's id with the product's id, or with none for a new product, so each
// edited product has its own draft and a shop's create form has one.
void ProduitEditorState::leave() {
    const QString key = EditorDraft::key(args_.boutique.id, currentProduitId());
    if (hasUnsavedChanges()) EditorDraft::keep(store_, key, form());
    else EditorDraft::drop(store_, key);
}

// Makes the present content the new reference and drops the stored draft, which would otherwise be
// laid over the form at its next opening.
void ProduitEditorState::markClean() {
    clean_ = form();
    EditorDraft::drop(store_, EditorDraft::key(args_.boutique.id, currentProduitId()));
}

// The mounted section is not owned and must outlive its use here. The pointer is moved before the
// editor's own section is destroyed, so digital_ never dangles in between.
void ProduitEditorState::attachDigitalSection(ProduitDigitalSectionState& mounted) {
    digital_ = &mounted;
    ownDigital_.reset();
}

ProduitEditorState::~ProduitEditorState() = default;

void ProduitEditorState::connectParts() {
    connect(&categories_, &ProduitEditorCategories::changed, this, &ProduitEditorState::changed);
    // Clears the category error without a signal; the categories part emits changed right after
    // chosen, which refreshes the view.
    connect(&categories_, &ProduitEditorCategories::chosen, this, [this] { errors_.erase(categorie); });
    // This text arrives translated, so it bypasses emitToast(), which would treat it as a key.
    connect(&categories_, &ProduitEditorCategories::failed, this, [this](const QString& text) { emit toast(false, text, ::tr(kError)); });
    connect(&barcodes_, &ProduitEditorBarcodes::changed, this, &ProduitEditorState::changed);
    connect(&barcodes_, &ProduitEditorBarcodes::told, this, &ProduitEditorState::emitToast);
    connect(&picture_, &ProduitEditorPicture::changed, this, &ProduitEditorState::changed);
    connect(&picture_, &ProduitEditorPicture::told, this,
            [this](bool success, const QString& messageKey, const QString& titleKey) { emitToast(success, messageKey, titleKey); });
}

std::optional<QString> ProduitEditorState::currentEntrepriseId() const {
    // The id is read in text form from a loosely typed map; a missing or empty one becomes no id.
    const auto id = records::textForm(args_.boutique.entreprise.value(QStringLiteral("id")));
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

bool ProduitEditorState::showStockSection() const {
    return productType_ == LivraisonTypes::physique && traits_.sellsPhysical;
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
        // For example, "1 250F" is kept as "1 250". With a cents currency a typed point is kept as
        // a point, not turned into a comma.
        for (const QChar c : value)
            if (c.isDigit() || c.isSpace() || (cents && (c == QLatin1Char(',') || c == QLatin1Char('.')))) kept.append(c);
    }
    texts_[field] = kept;
    // Any edit removes the field's error, without checking the new value; a further validation has
    // to set it again.
    errors_.erase(field);
    emit changed();
}

QString ProduitEditorState::fieldError(const QString& field) const {
    const auto it = errors_.find(field);
    return it == errors_.end() ? QString() : it->second;
}

void ProduitEditorState::setSuivreStock(bool on) {
    suivreStock_ = on;
    // Expiry tracking depends on stock tracking, so it goes off too. Switching stock back on does
    // not bring it back.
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

// Stock switches apply to physical products, so another type forces both off and remembers them.
// With stock and expiry both on, going to a digital type gives off and off, and coming back gives
// on and on.
void ProduitEditorState::onProductTypeChanged(const QString& type) {
    const bool wasPhysical = productType_ == LivraisonTypes::physique;
    productType_ = type;
    if (type == LivraisonTypes::physique) {
        if (physicalSwitches_) {
            // The exchange empties the memory as it is read, so the next departure from the
            // physical type stores fresh values.
            std::tie(suivreStock_, suivrePeremption_) = *std::exchange(physicalSwitches_, std::nullopt);
        } else if (isNew() && traits_.pressing) {
            suivreStock_ = false;
        }
    } else {
        // Saved only when leaving the physical type. A move between two other types would
        // otherwise overwrite the memory with off and off.
        if (wasPhysical) physicalSwitches_ = std::pair(suivreStock_, suivrePeremption_);
        suivreStock_ = false;
        suivrePeremption_ = false;
    }
    emit changed();
}

// ---- The product assistant

std::optional<QString> ProduitEditorState::currentProduitId() const {
    if (!args_.produit) return std::nullopt;
    return args_.produit->id;
}

// Stock tracking and online publication come from the shop's defaults for a new product; the other
// switches take fixed values. The product type is kept.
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
    // Must come last: it ends in markClean(), whose snapshot has to include the switches set
    // above.
    clearForNextProduct(false);
}

// Empties texts, errors, picture and barcodes but leaves the visible switches as they are, so a
// caller wanting defaults sets them first.
void ProduitEditorState::clearForNextProduct(bool resetType) {
    texts_.clear();
    errors_.clear();
    picture_.clear();
    barcodes_.setCodes({});
    physicalSwitches_.reset();
    // A form opened from a category returns to that category, so several products can be entered
    // in it one after another.
    categories_.restoreSelected(args_.fromCategorie ? args_.categorieId : std::nullopt);
    if (resetType) productType_ = digital_->typeLivraison();
    // Runs once every value is reset and before the signals, so listeners already see a form
    // without unsaved changes.
    markClean();
    emit formReset();
    emit changed();
}

// Takes translation keys and translates them here; the parameters fill the message, not the title.
void ProduitEditorState::emitToast(bool success, const QString& messageKey, const QString& titleKey,
                                   const TrParams& params) {
    emit toast(success, ::trParams(messageKey, params), ::tr(titleKey));
}

void ProduitEditorState::reportFailure(const std::exception_ptr& error) {
    emit toast(false, CatalogueFeedback::failureText(error), ::tr(kError));
}
