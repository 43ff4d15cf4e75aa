/*
 * Holds the delivery part of the product form: the type, the digital mode, the files, and the
 * course and key settings. The constructor loads them from the product, the setters change them
 * and buildPatch turns them into the map to save. A file picked for a product with an id is
 * uploaded at once; without an id it is staged, and flushPendingDigitalAssets uploads it once the
 * caller has created the product and passes its id. busy_ is set during uploads and blocks picking
 * and removing files. Whenever the type is not digital, the mode goes back to fichier.
 */
#include "catalogue/produit_digital_section_state.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/cle_config_keys.h"
#include "catalogue/digital_produit_service.h"
#include "catalogue/digital_routes.h"
#include "catalogue/formation_keys.h"
#include "catalogue/produit_livraison.h"
#include "session/site_web_offre_produits.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"

#include <QPointer>

namespace S = DigitalProduitService;

namespace {
// Surrounding spaces are ignored: " 12 " gives 12, while an empty text, "1.5" or a number too
// large for an int gives none, which lets each caller choose its own fallback.
std::optional<int> wholeText(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

QString mapText(const docdb::Map& m, const QString& key) {
    return m.contains(key) ? records::textForm(m.value(key)).value_or(QString()) : QString();
}

// The last field is the text after the last dot: "guide.pdf" gives "pdf", "archive.tar.gz" gives
// "gz", and a name without a dot is used whole.
PendingDigitalFile pendingOf(const PickedFile& f) {
    const qsizetype dot = f.name.lastIndexOf(QLatin1Char('.'));
    return PendingDigitalFile{f.path, f.name, f.size, dot >= 0 ? f.name.mid(dot + 1) : f.name};
}

// A blank text leaves the key out of the map instead of storing an empty string.
void putTrimmed(docdb::Map& m, const QString& key, const QString& text) {
    const QString t = text.trimmed();
    if (!t.isEmpty()) m.insert(key, t);
}

docdb::DocumentReference produitRef(const docdb::Database& db, const QString& id) {
    return db.collection(ProduitKeys::collection).doc(id);
}

void toastText(ProduitDigitalSectionState* s, bool ok, const char* key, const char* title) {
    emit s->toast(ok, AppTranslations::tr(QString::fromLatin1(key)), AppTranslations::tr(QString::fromLatin1(title)));
}
}  // namespace

// The allowed types are computed from shop_, not from the parameter, which has already been moved
// from; shop_ must therefore stay declared before allowed_.
ProduitDigitalSectionState::ProduitDigitalSectionState(CatalogueSources sources, Boutique shop, std::optional<Produit> produit,
                                                       std::optional<QString> entrepriseId, TypeCallback onType,
                                                       FilePicker& picker, Navigator& nav, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), produit_(std::move(produit)), entrepriseId_(std::move(entrepriseId)),
      onType_(std::move(onType)), picker_(picker), nav_(nav),
      allowed_(SiteWebOffreProduits::allowedLivraisonTypes(shop_.siteWeb.typesOffre)) {
    type_ = produit_ ? produit_->typeLivraison : defaultType();
    mode_ = produit_ ? produit_->modeLivraisonDigital.value_or(DigitalModes::fichier) : DigitalModes::fichier;
    accessType_ = FormationKeys::lienFixe;
    if (produit_) {
        assets_ = produit_->assetsDigitaux;
        maxDownloads_ = produit_->digitalMaxDownloads;
        expirationJours_ = produit_->digitalExpirationJours;
        watermark_ = produit_->digitalWatermark;
        if (const auto& f = produit_->formation) {
            accessType_ = f->contains(FormationKeys::typeAcces) ? mapText(*f, FormationKeys::typeAcces) : FormationKeys::lienFixe;
            accessUrl_ = mapText(*f, FormationKeys::urlAcces);
            courseInstructions_ = mapText(*f, FormationKeys::instructions);
            if (f->contains(FormationKeys::dureeAccesJours))
                accessDuration_ = mapText(*f, FormationKeys::dureeAccesJours);
        }
        if (const auto& c = produit_->cleConfig) {
            keyInstructions_ = mapText(*c, CleConfigKeys::instructions);
            activationUrl_ = mapText(*c, CleConfigKeys::urlActivation);
        }
    }
    // Comes after loading, as a stored type may no longer be offered: a digital product in a shop
    // that now allows only physical ones opens as physical, and the next line then resets its
    // mode. Relies on at least one allowed type.
    if (!allowed_.contains(type_)) type_ = allowed_.first();
    if (type_ != LivraisonTypes::digital) mode_ = DigitalModes::fichier;
}

// The constructor sets the type without calling onType_, so this call is what gives the callback
// its initial value.
void ProduitDigitalSectionState::firstFrameShown() { reportType(); }

bool ProduitDigitalSectionState::allowsDigital() const { return allowed_.contains(LivraisonTypes::digital); }
// setTypeLivraison does not check the allowed list, hence the second condition here.
bool ProduitDigitalSectionState::isDigital() const { return type_ == LivraisonTypes::digital && allowsDigital(); }
bool ProduitDigitalSectionState::hasProductId() const { return produit_ && !produit_->id.isEmpty(); }
bool ProduitDigitalSectionState::showsKeysButton() const {
    return isDigital() && mode_ == DigitalModes::cle && hasProductId();
}

QString ProduitDigitalSectionState::typeLabelKey(const QString& type) {
    if (type == LivraisonTypes::digital) return trKey("digital_type_digital");
    if (type == LivraisonTypes::service) return trKey("digital_type_service");
    return trKey("digital_type_physique");
}

// A single allowed type is taken as it is. With several, physique wins if it is among them,
// otherwise the first of the list.
QString ProduitDigitalSectionState::defaultType() const {
    const QString t = allowed_.size() == 1 ? allowed_.first() : LivraisonTypes::physique;
    return allowed_.contains(t) ? t : allowed_.first();
}

// The id given at construction wins over the one in the shop's own map. The result is empty when
// neither has one, and pickAsset then refuses to start.
QString ProduitDigitalSectionState::entrepriseId() const {
    if (entrepriseId_ && !entrepriseId_->isEmpty()) return *entrepriseId_;
    return mapText(shop_.entreprise, QStringLiteral("id")).trimmed();
}

void ProduitDigitalSectionState::reportType() {
    if (onType_) onType_(type_);
}

void ProduitDigitalSectionState::setBusy(bool on) {
    busy_ = on;
    emit changed();
}

void ProduitDigitalSectionState::setTypeLivraison(const QString& type) {
    type_ = type;
    // Settled before changed() is emitted, so listeners never see a mode left over from digital.
    // Switching away and back therefore starts again at fichier.
    if (type_ != LivraisonTypes::digital) mode_ = DigitalModes::fichier;
    emit changed();
    reportType();
}

void ProduitDigitalSectionState::setMode(const QString& mode) {
    mode_ = ProduitLivraison::normalizeMode(docdb::Value(mode)).value_or(DigitalModes::fichier);
    emit changed();
}

// Text that is not a whole number falls back to 5 here and to 30 below, the same values
// resetForNewProduct uses. None of these plain setters emits changed().
void ProduitDigitalSectionState::setMaxDownloadsText(const QString& text) { maxDownloads_ = wholeText(text).value_or(5); }
void ProduitDigitalSectionState::setExpirationText(const QString& text) { expirationJours_ = wholeText(text).value_or(30); }
void ProduitDigitalSectionState::setWatermark(bool on) { watermark_ = on; }
void ProduitDigitalSectionState::setAccessType(const QString& type) { accessType_ = type.isEmpty() ? FormationKeys::lienFixe : type; }

void ProduitDigitalSectionState::setAccessDurationText(const QString& text) {
    if (text.isEmpty()) accessDuration_.reset();
    else accessDuration_ = text;
}

void ProduitDigitalSectionState::removeAsset(int index) {
    if (busy_) return;  // an upload appends to the list meanwhile
    if (index < 0 || index >= int(assets_.size())) return;
    assets_.erase(assets_.begin() + index);
    emit changed();
}

void ProduitDigitalSectionState::removePending(int index) {
    if (busy_) return;  // a flush walks the list meanwhile
    if (index < 0 || index >= int(pending_.size())) return;
    pending_.erase(pending_.begin() + index);
    emit changed();
}

QCoro::Task<void> ProduitDigitalSectionState::pickAsset() {
    if (busy_) co_return;
    const QString entreprise = entrepriseId();
    if (entreprise.isEmpty()) {
        toastText(this, false, "digital_upload_entreprise_missing", "error");
        co_return;
    }
    QPointer<ProduitDigitalSectionState> self(this);
    auto asked = picker_.pick(FilePick{FilePick::Kind::files, {}, trKey("digital_upload_file"), false});
    const std::vector<PickedFile> files = co_await asked;
    // The section may be gone once the picker closes, so self is tested before any member is read.
    // An empty list or path ends the pick silently.
    if (!self || files.empty() || files.front().path.isEmpty()) co_return;
    const PickedFile* picked = &files.front();
    // Without an id there is no product to upload for, so the file waits in pending_ for
    // flushPendingDigitalAssets.
    if (!hasProductId()) {
        pending_.push_back(pendingOf(*picked));
        emit changed();
        toastText(this, true, "digital_upload_staged", "operation_successful");
        co_return;
    }
    setBusy(true);
    QString path;
    std::exception_ptr failure;
    try {
        path = co_await S::uploadAsset(sources_.session, sources_.files, picked->name, entreprise, picked->path, produit_->id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        emit toast(false, S::failureText(failure), AppTranslations::tr(QStringLiteral("error")));
    } else {
        // The current list size is passed as the file's position: with two files held, the new one
        // gets 2. The product itself is not written here; the file reaches it through a later
        // patch.
        assets_.push_back(S::assetMap(picked->name, path, picked->size, int(assets_.size())));
        toastText(this, true, "digital_upload_success", "operation_successful");
    }
    setBusy(false);
}

// Shared by buildPatch, which adds the course or key map, and by the flush, which runs only in
// fichier mode and needs neither.
DigitalPatchSettings ProduitDigitalSectionState::settingsWithoutMaps() const {
    DigitalPatchSettings s;
    s.modeLivraisonDigital = mode_;
    s.assetsDigitaux = assets_;
    s.digitalMaxDownloads = maxDownloads_;
    s.digitalExpirationJours = expirationJours_;
    s.digitalWatermark = watermark_;
    return s;
}

docdb::Map ProduitDigitalSectionState::buildPatch() const {
    const bool isNew = !hasProductId();
    DigitalPatchSettings s = settingsWithoutMaps();
    const bool digital = type_ == LivraisonTypes::digital;
    if (digital && mode_ == DigitalModes::formation) {
        docdb::Map f{{FormationKeys::typeAcces, accessType_}};
        putTrimmed(f, FormationKeys::urlAcces, accessUrl_);
        putTrimmed(f, FormationKeys::instructions, courseInstructions_);
        // A blank duration leaves the key out, "90" stores 90, and text that is not a whole number
        // stores 0.
        if (accessDuration_ && !accessDuration_->trimmed().isEmpty())
            f.insert(FormationKeys::dureeAccesJours, wholeText(*accessDuration_).value_or(0));
        // The form's values go to carryOver with the product's stored map and the list of kept
        // keys; a new product has no stored map to pass.
        s.formation = S::carryOver(f, produit_ ? produit_->formation : std::nullopt, S::formationKeysKept());
    }
    if (digital && mode_ == DigitalModes::cle) {
        docdb::Map c;
        putTrimmed(c, CleConfigKeys::instructions, keyInstructions_);
        putTrimmed(c, CleConfigKeys::urlActivation, activationUrl_);
        c.insert(CleConfigKeys::stockCles, true);
        s.cleConfig = S::carryOver(c, produit_ ? produit_->cleConfig : std::nullopt, S::cleConfigKeysKept());
    }
    return S::buildDigitalPatch(isNew, type_, s);
}

QCoro::Task<void> ProduitDigitalSectionState::flushPendingDigitalAssets(QString produitId) {
    // With no staged file the flush still goes on if assets_ holds some, so that the product
    // receives the list.
    if (type_ != LivraisonTypes::digital || mode_ != DigitalModes::fichier || (pending_.empty() && assets_.empty()))
        co_return;
    // Even with nothing to upload the product is patched: the same right as its other writes.
    CatalogueRights::require(sources_.session, UserAction::ajouterModifierDesProduits);
    QPointer<ProduitDigitalSectionState> self(this);
    setBusy(true);
    std::exception_ptr failure;
    std::size_t uploaded = 0;
    const QString entreprise = entrepriseId();
    if (!entreprise.isEmpty()) {
        // A local copy, because the section can be destroyed during an upload and the loop must
        // not walk a member that is gone.
        const std::vector<PendingDigitalFile> files = pending_;
        for (const PendingDigitalFile& f : files) {
            QString path;
            try {
                path = co_await S::uploadAsset(sources_.session, sources_.files, f.name, entreprise, f.path, produitId);
            } catch (...) {
                failure = std::current_exception();
            }
            // Stops at the first failure, so the uploaded files are always the first ones of the
            // staged list and a count is enough to remove them.
            if (failure || !self) break;
            assets_.push_back(S::assetMap(f.name, path, f.size, int(assets_.size())));
            ++uploaded;
        }
    }
    // No member may be touched from here on, but the caller still gets the upload's error.
    if (!self) {
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    // Uploaded files are never left out of the product, even when a later one failed; they
    // also leave the staged list, so nothing is sent twice.
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(uploaded));
    // With three staged files and the second failing, uploaded is 1: the product is patched with
    // the first, the other two stay staged and the error is rethrown. If the first one fails,
    // nothing is written.
    if (!failure || uploaded > 0) {
        guardedUpdate(sources_.guard, produitRef(sources_.db, produitId), S::buildDigitalPatch(false, type_, settingsWithoutMaps()));
    }
    setBusy(false);
    // Rethrown only after busy_ is cleared, so the form is usable again when the caller handles
    // the error.
    if (failure) std::rethrow_exception(failure);
}

QString ProduitDigitalSectionState::afterCreateFailureText(const std::exception_ptr& error) {
    return AppTranslations::trParams(QStringLiteral("digital_upload_after_create_failed"),
                                     {{QStringLiteral("error"), S::failureText(error)}});
}

// Turns every exception of the flush, a refused right included, into a toast and false, so the
// caller can go on after creating the product. True also covers a flush that had nothing to do.
QCoro::Task<bool> ProduitDigitalSectionState::flushAfterCreate(QString produitId) {
    QPointer<ProduitDigitalSectionState> self(this);
    std::exception_ptr failure;
    try {
        co_await flushPendingDigitalAssets(std::move(produitId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    if (self) emit toast(false, afterCreateFailureText(failure), AppTranslations::tr(QStringLiteral("error")));
    co_return false;
}

// Returns the form to what the constructor gives without a product, keeping the shop and the
// enterprise. Staged files are dropped, so any flush has to finish first.
void ProduitDigitalSectionState::resetForNewProduct() {
    // Makes hasProductId() false, so the next picked file is staged rather than uploaded to the
    // previous product.
    produit_.reset();
    type_ = defaultType();
    mode_ = DigitalModes::fichier;
    assets_.clear();
    pending_.clear();
    maxDownloads_ = 5;
    expirationJours_ = 30;
    watermark_ = false;
    accessType_ = FormationKeys::lienFixe;
    accessUrl_.clear();
    courseInstructions_.clear();
    accessDuration_.reset();
    keyInstructions_.clear();
    activationUrl_.clear();
    busy_ = false;
    emit changed();
    reportType();
}

void ProduitDigitalSectionState::openKeysPage() {
    if (!hasProductId()) return;
    nav_.push(DigitalRoutes::produitCles,
              docdb::Map{{DigitalRoutes::argProduitId, produit_->id}, {DigitalRoutes::argProduitNom, produit_->nom}});
}
