/*
 * Holds what a person enters for one direct delivery and turns it into the map that is recorded.
 * open picks the currency, fills in a rate and starts loading the products; after that, signals
 * from the articles, the receipts and the place picker update this state, which announces its own
 * changes. Typed amounts are in devise_, while the recorded total is in the shop's currency,
 * converted with the typed rate when the two differ. Derived amounts are computed from the texts
 * on demand. save checks them, tests the connection, creates the delivery and then uploads the
 * receipt files, since the upload needs the new id.
 */
#include "suppliers/livraison_fournisseur_form_state.h"

#include "catalogue/boutique_devise.h"
#include "catalogue/fournisseur_taux_store.h"
#include "foundation/app_translations.h"
#include "foundation/currencies.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/scoped_flag.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "suppliers/internet_probe.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/reception_destination_picker_state.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace LFFK = LivraisonFournisseurKeys;

namespace {

QString lffTr(const QString& key) { return AppTranslations::tr(key); }

double lffReadNumber(const QString& text) { return LivraisonArticles::nombreSaisi(text); }

// What no amount can be stored as reads as nothing, which the checks refuse.
qint64 lffStored(double majeur, const QString& code) {
    try {
        return Money::montantMajeurToStored(majeur, code);
    } catch (const std::domain_error&) {
        return 0;
    }
}

// An exception not derived from std::exception gives an empty text, so the person then sees the
// general save message without a detail.
QString lffFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

}  // namespace

// The picker and devise_ are initialised from shop_, so shop_ must be declared before them in the
// class. The price function runs when a product is first chosen and uses the currency and rate of
// that moment. The picker is a child of this object, which deletes it.
LivraisonFournisseurFormState::LivraisonFournisseurFormState(SupplierSources sources, InternetProbe& probe, Boutique shop,
                                                             Fournisseur fournisseur, Recus recus, QObject* parent)
    : QObject(parent),
      s_(sources),
      probe_(probe),
      shop_(std::move(shop)),
      fournisseur_(std::move(fournisseur)),
      recus_(std::move(recus)),
      destination_(new ReceptionDestinationPickerState(sources.db, sources.session, shop_, this)),
      devise_(shop_.devise),
      articles_([this](const Produit& p) { return formatMajeur(prixAchatEnDevise(p)); }) {
    connect(&articles_, &LivraisonArticles::produitsChanged, this, &LivraisonFournisseurFormState::produitsChanged);
    connect(&articles_, &LivraisonArticles::selectionChanged, this, &LivraisonFournisseurFormState::selectionChangee);
    // The amount is brought up to date before the signal, so that whoever listens reads the new
    // one.
    connect(&articles_, &LivraisonArticles::textsChanged, this, [this] {
        syncMontantDepuisArticles();
        emit changed();
    });
    connect(&articles_, &LivraisonArticles::ouvertsChanged, this, &LivraisonFournisseurFormState::changed);
    connect(&recus_, &LivraisonRecus::fichiersChanged, this, [this] {
        emit fichiersChanged();
        emit changed();
    });
    // The place reported here is the one payload writes when the delivery has lines.
    connect(destination_, &ReceptionDestinationPickerState::reported, this, [this](const EmplacementStock& place) {
        emplacement_ = place;
        emit changed();
    });
}

LivraisonFournisseurFormState::~LivraisonFournisseurFormState() = default;

bool LivraisonFournisseurFormState::offert(const SessionUserSource& session) { return session.can(UserAction::modifierFournisseur); }

void LivraisonFournisseurFormState::open() {
    // The currency last used for this shop comes first, then the shop's supplier currency; an
    // empty result falls back to the shop's own. prefillTaux reads devise_, so it must come after.
    devise_ = FournisseurTauxStore::lastDevise(s_.store, shop_.id).value_or(shop_.deviseFournisseurEffective());
    if (devise_.isEmpty()) devise_ = shop_.devise;
    prefillTaux();
    emit changed();
    runInBackground(loadProduits(), logBackgroundFailure(QStringLiteral("livraison_form.produits")));
}

QCoro::Task<void> LivraisonFournisseurFormState::loadProduits() {
    if (produitsLus_) co_return;
    // Set before the read is awaited, so opening again meanwhile starts no second read. It stays
    // set after a failure, and this object then does not try again.
    produitsLus_ = true;
    // The form may be destroyed during the read. Past the await no member may be used until self
    // has been checked, which is why the guard is taken as a local reference.
    QPointer<LivraisonFournisseurFormState> self(this);
    WriteGuardService& guard = s_.guard;
    std::vector<Produit> list;
    try {
        auto reading = getQueryOfflineSafe(guard, Produit::getByBoutique(s_.db, shop_.id));
        const docdb::QuerySnapshot snap = co_await reading;
        list = Produit::fromSnapshot(snap);
    } catch (const std::exception& e) {
        // Nothing to suggest is all the person sees of it.
        qWarning() << "livraison_form: products not read:" << e.what();
    }
    if (!self || list.empty()) co_return;
    articles_.setProduits(std::move(list));
}

// ---- Currency and rate

std::vector<LivraisonFournisseurFormState::DeviseChoix> LivraisonFournisseurFormState::devises() const {
    const std::vector<Money::CurrencyInfo>& known = Money::currencies();
    const auto listed = [&](const QString& code) {
        return std::any_of(known.begin(), known.end(), [&](const Money::CurrencyInfo& c) { return c.code == code; });
    };
    const auto label = [&](const QString& code, const QString& name) {
        return code == shop_.devise ? name + QStringLiteral(" • ") + lffTr(trKey("shop_currency")) : name;
    };
    std::vector<DeviseChoix> list;
    // A remembered or default code outside the list must still be what the chooser shows.
    if (!devise_.isEmpty() && !listed(devise_)) list.push_back({devise_, label(devise_, devise_)});
    // The comparison with devise_ keeps an unlisted shop currency from appearing twice when the
    // line above has already added it.
    if (!shop_.devise.isEmpty() && shop_.devise != devise_ && !listed(shop_.devise)) list.push_back({shop_.devise, label(shop_.devise, shop_.devise)});
    for (const Money::CurrencyInfo& c : known) list.push_back({c.code, label(c.code, Money::currencyName(c))});
    return list;
}

void LivraisonFournisseurFormState::choisirDevise(const QString& code) {
    if (code.isEmpty()) return;
    devise_ = code;
    // Remembered per shop, so the next open starts with this currency. The rate is looked up for
    // the new currency, which must therefore be in devise_ already.
    FournisseurTauxStore::rememberDevise(s_.store, shop_.id, code);
    prefillTaux();
    emit changed();
}

void LivraisonFournisseurFormState::prefillTaux() {
    if (!estDeviseEtrangere()) {
        taux_.clear();
        return;
    }
    // The rate last typed for this shop and currency wins over the one BoutiqueDevise gives. A
    // rate of 0 or less leaves the field empty, so the person has to enter one.
    std::optional<double> r = FournisseurTauxStore::lastTaux(s_.store, shop_.id, devise_);
    if (!r) r = BoutiqueDevise::tauxPourDevise(s_.store, shop_, devise_);
    taux_ = r && *r > 0 ? Money::formatTaux(*r) : QString();
}

void LivraisonFournisseurFormState::setTauxText(const QString& text) {
    taux_ = text;
    emit changed();
    // Each usable text is remembered as it arrives: "6", "65" and "655" in turn leave 655. An
    // empty or unreadable text reads as 0 and leaves the remembered rate alone.
    if (estDeviseEtrangere() && taux() > 0) FournisseurTauxStore::rememberTaux(s_.store, shop_.id, devise_, taux());
}

double LivraisonFournisseurFormState::taux() const { return lffReadNumber(taux_); }

QString LivraisonFournisseurFormState::tauxHint() const { return QStringLiteral("1 ") + devise_ + QStringLiteral(" = ? ") + shop_.devise; }

QString LivraisonFournisseurFormState::conversionLine() const {
    if (taux() > 0 && montantSaisiMajeur() > 0)
        return Money::moneyFormat(montantDeviseStored(), devise_) + QStringLiteral("  ≈  ") + Money::moneyFormat(montantFinal(), shop_.devise);
    return lffTr(trKey("enter_exchange_rate"));
}

// ---- Amount

void LivraisonFournisseurFormState::setMontantText(const QString& text) {
    montant_ = text;
    // Typing an amount detaches it from the articles, and clearing the field attaches it again.
    // montantSaisiMajeur then counts the articles at once, while the field's own text waits for
    // the next change of articles.
    montantManuel_ = !text.isEmpty();
    emit changed();
}

void LivraisonFournisseurFormState::syncMontantDepuisArticles() {
    // A typed amount is not overwritten by the articles.
    if (montantManuel_) return;
    montant_ = articles_.selection().empty() ? QString() : formatMajeur(articles_.totalProduitsMajeur());
}

// ---- Articles

void LivraisonFournisseurFormState::selectionChangee() {
    // The picker goes with the last product: the next one starts on the shop floor, and so
    // must what the save applies.
    if (articles_.selection().empty()) {
        // The picker is moved when it is elsewhere, and emplacement_ is then set directly so that
        // it does not depend on the picker reporting back.
        if (!emplacement_.isRayon()) destination_->chooseRayon();
        emplacement_ = EmplacementStock::rayon();
    }
    syncMontantDepuisArticles();
    emit selectionChanged();
    emit changed();
}

// The rate is the number of shop units for one unit of devise_, hence the division: a purchase
// price of 6000 at a rate of 600 gives 10. A negative stored price counts as 0, and without a
// positive rate the shop price comes back unconverted.
double LivraisonFournisseurFormState::prixAchatEnDevise(const Produit& produit) const {
    const double majeur = Money::montantStoredToMajeur(double(std::max<qint64>(0, produit.prixAchat)), shop_.devise);
    const double t = taux();
    return estDeviseEtrangere() && t > 0 ? majeur / t : majeur;
}

QString LivraisonFournisseurFormState::prixAchatTexte(const Produit& produit) const {
    return Money::moneyFormat(lffStored(prixAchatEnDevise(produit), devise_), devise_);
}

// ---- Receipt files and note

void LivraisonFournisseurFormState::setNote(const QString& text) {
    note_ = text;
    emit changed();
}

// ---- Derived amounts

double LivraisonFournisseurFormState::montantSaisiMajeur() const {
    // Takes the articles' own total instead of montant_, whose text may be rounded: in a currency
    // without decimals a total of 12.5 shows as "13" but still counts as 12.5. With no articles
    // worth anything the text is read.
    if (!montantManuel_) {
        const double articles = articles_.totalProduitsMajeur();
        if (articles > 0) return articles;
    }
    return lffReadNumber(montant_);
}

qint64 LivraisonFournisseurFormState::montantDeviseStored() const { return lffStored(montantSaisiMajeur(), devise_); }

// Converts the amount in major units, not the already rounded result of montantDeviseStored, so
// rounding happens once: 10 at a rate of 655 gives 6550 in the shop's currency. A missing rate
// gives 0, which verifier refuses.
qint64 LivraisonFournisseurFormState::montantFinal() const {
    if (!estDeviseEtrangere()) return lffStored(montantSaisiMajeur(), shop_.devise);
    const double t = taux();
    if (t <= 0) return 0;
    return lffStored(montantSaisiMajeur() * t, shop_.devise);
}

// Gives a bare number without a currency sign, fit for an input field that is read again later:
// 12.5 becomes "12.50" with decimals and "13" without. A value that is not finite or cannot be
// rounded becomes "0".
QString LivraisonFournisseurFormState::formatMajeur(double x) const {
    if (!std::isfinite(x)) return QStringLiteral("0");
    if (Money::currencyHasDecimals(devise_)) return QString::number(x, 'f', 2);
    try {
        return QString::number(Money::roundHalfAwayFromZero(x));
    } catch (const std::domain_error&) {
        return QStringLiteral("0");
    }
}

QString LivraisonFournisseurFormState::totalText() const { return Money::moneyFormat(montantDeviseStored(), devise_); }

QString LivraisonFournisseurFormState::totalBoutiqueText() const {
    // Empty when there is nothing to convert or no rate to convert with.
    if (!estDeviseEtrangere() || taux() <= 0) return QString();
    return QStringLiteral("≈ ") + Money::moneyFormat(montantFinal(), shop_.devise);
}

// ---- Save

LivraisonFournisseurFormState::Verification LivraisonFournisseurFormState::verifier() const {
    // The rate is checked first because a missing one also brings montantFinal to 0 and would be
    // reported as a missing amount. With no amount entered this check is passed over and the next
    // one answers.
    if (estDeviseEtrangere() && montantSaisiMajeur() > 0 && taux() <= 0) return Verification::tauxInvalide;
    if (montantFinal() <= 0) return Verification::montantRequis;
    return Verification::ok;
}

docdb::Array LivraisonFournisseurFormState::lignes() const {
    const bool etrangere = estDeviseEtrangere();
    const double t = taux();
    docdb::Array out;
    for (const Produit& p : articles_.selection()) {
        const qint64 q = articles_.quantiteLigne(p.id);
        // A chosen product without a usable quantity is left out of the delivery, so it moves no
        // stock either.
        if (q <= 0) continue;
        const double prix = articles_.prixMajeur(p.id);
        // The unit price is converted and rounded before it is multiplied, so lines need not add
        // up to the total, which is converted in one go. With storage in whole units, 3 at 1.26
        // and a rate of 10 gives a unit price of 13 and a line of 39, against a total of 37.8
        // rounded to 38.
        const qint64 unitaire = etrangere ? (t > 0 ? lffStored(prix * t, shop_.devise) : 0) : lffStored(prix, shop_.devise);
        docdb::Map ligne{{LFFK::produit, docdb::Value(p.toJson())},
                         {LFFK::quantite, q},
                         {LFFK::prixUnitaire, unitaire},
                         {LFFK::ligneTotal, q * unitaire}};
        // The price as entered and the rate are kept beside the converted price, so the line still
        // shows what it was worked out from.
        if (etrangere) {
            ligne.insert(LFFK::ligneDevise, devise_);
            ligne.insert(LFFK::prixUnitaireDevise, lffStored(prix, devise_));
            ligne.insert(LFFK::ligneTaux, t);
        }
        out.push_back(docdb::Value(std::move(ligne)));
    }
    return out;
}

docdb::Map LivraisonFournisseurFormState::payload() const {
    const docdb::Array lines = lignes();
    docdb::Map m{{LFFK::fournisseur, docdb::Value(fournisseur_.toJson())},
                 {LFFK::boutique, docdb::Value(shop_.toEmbeddedJson())},
                 {LFFK::lignes, docdb::Value(lines)},
                 {LFFK::total, montantFinal()},
                 {LFFK::note, note_.isEmpty() ? docdb::Value() : docdb::Value(note_)}};
    // Without lines no stock moves, so there is no place to record.
    if (!lines.empty()) m.insert(LFFK::receptionEmplacement, docdb::Value(emplacement_.toJson()));
    // The total above stays in the shop's currency; these fields add the amount as entered and the
    // rate that links the two.
    if (estDeviseEtrangere()) {
        m.insert(LFFK::devise, devise_);
        m.insert(LFFK::montantDevise, montantDeviseStored());
        m.insert(LFFK::taux, taux());
    }
    return m;
}

QCoro::Task<LivraisonFormIssue> LivraisonFournisseurFormState::save() {
    using K = PaiementFormIssue::Kind;
    const auto issue = [](K kind, QString message, QString title) {
        LivraisonFormIssue i;
        i.kind = kind;
        i.message = std::move(message);
        i.title = std::move(title);
        return i;
    };
    // Taken before the probe: a second tap while it answers would record a second delivery.
    if (*saving_) co_return LivraisonFormIssue{};
    // A share of the flag is held in this frame, so ScopedFlag can still reset it after the form
    // is gone. It is declared before busy and so outlives it.
    const std::shared_ptr<bool> flag = saving_;
    ScopedFlag busy(*flag);
    switch (verifier()) {
    case Verification::tauxInvalide: co_return issue(K::refused, lffTr(trKey("invalid_exchange_rate")), lffTr(trKey("error")));
    case Verification::montantRequis: co_return issue(K::refused, lffTr(trKey("delivery_amount_required")), lffTr(trKey("error")));
    case Verification::ok: break;
    }
    QPointer<LivraisonFournisseurFormState> self(this);
    InternetProbe& probe = probe_;
    auto probing = probe.isInternet();
    const bool online = co_await probing;
    // Closed while the connection was being tested: nothing has been recorded yet, so the save
    // simply stops.
    if (!self) co_return LivraisonFormIssue{};
    if (!online) co_return issue(K::connexionRequise, lffTr(trKey("internet_required")), lffTr(trKey("connection_required")));

    // What the rest needs lives in this frame: the form may close while it runs.
    const docdb::Map map = payload();
    const Boutique shop = shop_;
    const QString devise = devise_;
    // 0 in the shop's own currency, which skips the remembering of a rate below.
    const double taux = estDeviseEtrangere() ? this->taux() : 0;
    const std::vector<PickedFile> fichiers = recus_.fichiers();
    const auto upload = recus_.upload();
    const SupplierSources sources = s_;
    // Lives in this frame because create keeps using it across its awaits, whether or not the form
    // still exists.
    const LivraisonFournisseurData data(sources);
    emit waiting(true);
    QString id;
    try {
        auto creating = data.create(map);
        const docdb::DocumentReference ref = co_await creating;
        id = ref.id();
    } catch (...) {
        const QString text = lffFailureText(std::current_exception());
        // The waiting state announced above has to be ended on this exit too, but the form may
        // have closed during the await.
        if (self) emit self->waiting(false);
        co_return issue(K::echec, lffTr(trKey("save_error")) + QStringLiteral(": ") + text, lffTr(trKey("error")));
    }
    // Reached once the delivery is recorded, so a refused one does not change the shop's rate.
    // That update runs in the background, and its failure is logged without affecting the save's
    // answer.
    if (taux > 0) {
        FournisseurTauxStore::rememberTaux(sources.store, shop.id, devise, taux);
        if (const SessionServices* services = sources.session.services())
            runInBackground(BoutiqueDevise::setTauxDevise(*services, shop, devise, taux),
                            logBackgroundFailure(QStringLiteral("livraison_form.taux_boutique")));
    }
    std::optional<QString> recusFailure;
    if (!fichiers.empty() && upload) {
        try {
            auto uploading = upload(shop, id, fichiers);
            co_await uploading;
        } catch (...) {
            // The delivery already exists here, so a failed upload is kept as a text and does not
            // turn the save into a failure.
            recusFailure = lffFailureText(std::current_exception());
        }
    }
    if (self) emit self->waiting(false);
    // Both outcomes count as recorded and carry the id, so a caller does not save the delivery
    // again over its files; recusEchoues tells the two apart.
    LivraisonFormIssue done = recusFailure
                                  ? issue(K::enregistre, lffTr(trKey("save_error")) + QStringLiteral(": ") + *recusFailure, lffTr(trKey("error")))
                                  : issue(K::enregistre, lffTr(trKey("supplier_delivery_saved")), lffTr(trKey("success")));
    done.livraisonId = id;
    done.recusEchoues = recusFailure.has_value();
    co_return done;
}
