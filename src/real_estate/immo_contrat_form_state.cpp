/*
 * Drives the form that creates or edits a lease: it loads the selectable properties, tenants and
 * owners, keeps the choices as ids, previews the payments and saves. load() fills the lists that
 * the selected lookups search, so save() can succeed only once the chosen property and tenant are
 * in them. The duration lives twice, as typed text for validate() and save(), and as the last
 * usable number for the preview and end date. save() validates, resolves the ids to records, then
 * either updates the existing lease or has the service create one with its due dates.
 */
#include "real_estate/immo_contrat_form_state.h"

#include "foundation/count_text.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immobilier_contrat_pdf_service.h"
#include "real_estate/immobilier_contrat_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcImmoContratForm, "dorvik.real_estate.contrat_form")

namespace ICFK = ContratLocationKeys;

// These are keys, not texts: validate() translates them at the time of the check.
const QString kIcfRequired = trKey("immo_field_required");
const QString kIcfInteger = trKey("immo_field_integer");

// Gives "" when the map has no id or the id is not a string, which the form treats as nothing
// chosen.
QString icfMapId(const docdb::Map& map) {
    const docdb::Value v = map.value(QStringLiteral("id"));
    return v.isString() ? v.toString() : QString();
}

// A whole number, spaces around it allowed; none for anything else.
std::optional<qint64> icfWhole(const QString& text) {
    bool ok = false;
    // " 12 " gives 12; "", "12.5" and a number too large for 64 bits give none. "-3" is still a
    // whole number, so callers check the sign themselves.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
}  // namespace

ImmoContratFormState::ImmoContratFormState(ImmoSources sources, Boutique shop, std::optional<ContratLocation> contrat,
                                           std::optional<BienImmobilier> bienPreselection, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), contrat_(std::move(contrat)) {
    dateDebut_ = sources_.clock.now();
    // An existing lease takes precedence: a preselected property is looked at only when there is
    // no lease.
    if (contrat_) {
        bienId_ = icfMapId(contrat_->bien);
        locataireId_ = icfMapId(contrat_->locataire);
        proprietaireId_ = icfMapId(contrat_->proprietaire);
        documents_ = contrat_->documentsUrls;
        dateDebut_ = contrat_->dateDebut;
        duree_ = contrat_->duree;
        periodicite_ = contrat_->periodicitePaiementMois;
        caution_ = contrat_->caution;
    } else if (bienPreselection) {
        bienId_ = bienPreselection->id;
        // A property that already has a tenant brings that tenant in as the first choice.
        if (bienPreselection->locataireActuel) locataireId_ = icfMapId(*bienPreselection->locataireActuel);
    }
    // Set after both branches so the text matches the duration finally kept; validate() reads the
    // text, not duree_.
    dureeText_ = QString::number(duree_);
}

ImmoContratFormState::~ImmoContratFormState() = default;

QString ImmoContratFormState::title() const {
    return contrat_ ? T("immo_lease_edit") : T("immo_lease_new");
}

QCoro::Task<void> ImmoContratFormState::load() {
    QPointer<ImmoContratFormState> self(this);
    loading_ = true;
    loadError_.clear();
    emit loadingChanged();
    // The reads fill local lists, so a failure halfway does not leave new properties beside old
    // tenants.
    std::vector<BienImmobilier> biens;
    std::vector<ActeurImmobilier> locataires;
    std::vector<ActeurImmobilier> proprietaires;
    QString failure;
    try {
        const QDateTime now = sources_.clock.now();
        auto readingBiens = BienImmobilier::getByBoutique(sources_.db, shop_).get();
        const docdb::QuerySnapshot biensSnap = co_await readingBiens;
        for (const docdb::DocumentSnapshot& doc : biensSnap.docs()) {
            try {
                BienImmobilier b = BienImmobilier::fromJson(doc.id(), doc.data(), now);
                // A building as a whole is not offered for lease, so a building's id would not be
                // found by selectedBien().
                if (b.type != TypeBien::immeuble) biens.push_back(std::move(b));
            } catch (const std::exception& e) {
                qCWarning(lcImmoContratForm) << "unreadable property" << doc.id() << e.what();
            }
        }
        for (TypeActeur kind : {TypeActeur::locataire, TypeActeur::proprietaire}) {
            auto reading = ActeurImmobilier::getByBoutique(sources_.db, shop_, kind).get();
            const docdb::QuerySnapshot snap = co_await reading;
            std::vector<ActeurImmobilier>& into = kind == TypeActeur::locataire ? locataires : proprietaires;
            for (const docdb::DocumentSnapshot& doc : snap.docs()) {
                try {
                    into.push_back(ActeurImmobilier::fromJson(doc.id(), doc.data(), now));
                } catch (const std::exception& e) {
                    qCWarning(lcImmoContratForm) << "unreadable actor" << doc.id() << e.what();
                }
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcImmoContratForm) << "lease form not loaded:" << e.what();
        failure = errorText(e);
    }
    // The form may have been closed during the reads; its members are written only past this
    // check.
    if (!self) co_return;
    // After a failure the lists from an earlier load stay as they were, and the error is reported
    // beside them.
    if (failure.isEmpty()) {
        biens_ = std::move(biens);
        locataires_ = std::move(locataires);
        proprietaires_ = std::move(proprietaires);
    }
    loadError_ = failure;
    loading_ = false;
    emit loadingChanged();
    emit changed();
}

void ImmoContratFormState::chooseBien(const QString& id) {
    // The property is fixed once the lease exists. Choosing the same one again emits nothing.
    if (editing() || id == bienId_) return;
    bienId_ = id;
    errors_.remove(fieldBien);
    emit changed();
}

void ImmoContratFormState::chooseLocataire(const QString& id) {
    // nouveauLocataire is a marker rather than a tenant's id; ignoring it keeps the present choice
    // until addLocataire() supplies a real record.
    if (editing() || id == nouveauLocataire || id == locataireId_) return;
    locataireId_ = id;
    errors_.remove(fieldLocataire);
    emit changed();
}

// Unlike the property and tenant, the owner can change while editing, and an empty id clears the
// choice.
void ImmoContratFormState::chooseProprietaire(const QString& id) {
    if (id == proprietaireId_) return;
    proprietaireId_ = id;
    emit changed();
}

void ImmoContratFormState::addLocataire(const ActeurImmobilier& acteur) {
    if (editing() || acteur.id.isEmpty()) return;
    const auto same = [&](const ActeurImmobilier& a) { return a.id == acteur.id; };
    // A tenant already listed under this id is not added twice; the entry in the list is kept as
    // it is, and is selected either way.
    if (std::none_of(locataires_.begin(), locataires_.end(), same)) locataires_.push_back(acteur);
    locataireId_ = acteur.id;
    errors_.remove(fieldLocataire);
    emit locatairesChanged();
    emit changed();
}

void ImmoContratFormState::setDureeText(const QString& text) {
    dureeText_ = text;
    // The number moves only on a positive whole value. If 12 is erased to type 24, the preview
    // stays on 12 while the field is empty, but validate() still rejects the empty text.
    if (const std::optional<qint64> n = icfWhole(text); n && *n > 0) duree_ = *n;
    emit changed();
}

void ImmoContratFormState::setDateDebut(const QDate& date) {
    if (!date.isValid()) return;
    // A picked date starts at local midnight, whereas the default for a new lease carries the
    // current time of day.
    dateDebut_ = QDateTime(date, QTime(0, 0));
    emit changed();
}

void ImmoContratFormState::setPeriodicite(qint64 months) {
    // Values outside the offered periods are ignored, leaving the previous one in place.
    if (!periodicites.contains(int(months))) return;
    periodicite_ = months;
    emit changed();
}

void ImmoContratFormState::setDocuments(const QStringList& urls) {
    documents_ = urls;
    // For an existing lease the documents are written right away, because the map save() writes
    // does not include them. Before creation they are merely held here.
    if (!editing()) return;
    contrat_->documentsUrls = urls;
    docdb::Array list;
    for (const QString& u : urls) list.push_back(u);
    contrat_->update(sources_, docdb::Map{{ICFK::documentsUrls, list}});
}

// The pointer leads into biens_, so it must not be kept across a load(), which replaces the list.
// Null means no choice, or an id that is not among the loaded properties.
const BienImmobilier* ImmoContratFormState::selectedBien() const {
    for (const BienImmobilier& b : biens_)
        if (!bienId_.isEmpty() && b.id == bienId_) return &b;
    return nullptr;
}

// The same lifetime rule applies here, and addLocataire() can also move the entries by growing the
// list.
const ActeurImmobilier* ImmoContratFormState::selectedLocataire() const {
    for (const ActeurImmobilier& a : locataires_)
        if (!locataireId_.isEmpty() && a.id == locataireId_) return &a;
    return nullptr;
}

const ActeurImmobilier* ImmoContratFormState::proprietaireChoisi() const {
    for (const ActeurImmobilier& a : proprietaires_)
        if (!proprietaireId_.isEmpty() && a.id == proprietaireId_) return &a;
    return nullptr;
}

// Uses the last valid duration, so the end date holds still while the text is being corrected.
QDateTime ImmoContratFormState::dateFin() const { return ImmobilierContratService::computeDateFin(dateDebut_, duree_); }

QString ImmoContratFormState::dateFinText() const { return dateFin().date().toString(QStringLiteral("dd/MM/yyyy")); }

QString ImmoContratFormState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

bool ImmoContratFormState::loyerManquant() const {
    const BienImmobilier* b = selectedBien();
    // False when no property is chosen. save() refuses a rent on the same limit, so the two tests
    // must stay alike.
    return b && b->loyerBase < 1;
}

QString ImmoContratFormState::periodiciteLabel(qint64 months) {
    if (months == 1) return T("immo_frequency_monthly");
    if (months == 12) return T("immo_frequency_yearly");
    return CountText::tr(QStringLiteral("immo_frequency_every"), months);
}

qint64 ImmoContratFormState::nombreEcheances(qint64 duree, qint64 periodicite) {
    if (duree < 1) return 0;
    const qint64 f = std::max<qint64>(1, periodicite);
    // Rounds up so that leftover months get their own payment: 14 months paid every 3 give (14 +
    // 2) / 3 = 5. A period below 1 counts as 1, which also avoids dividing by zero.
    return (duree + f - 1) / f;
}

QStringList ImmoContratFormState::previewLines() const {
    const BienImmobilier* b = selectedBien();
    if (!b) return {};
    const qint64 mensuel = b->loyerBase + b->chargesBase;
    const qint64 n = nombreEcheances(duree_, periodicite_);
    // A lease shorter than its period pays for its own months: 2 months paid every 3, at 120 a
    // month, show one payment of 240.
    const qint64 parEcheance = std::min(duree_, periodicite_) * mensuel;
    const QString d = QString::number(duree_);
    return {trParams(QStringLiteral("immo_form_resume_duree"), {{QStringLiteral("duree"), d}, {QStringLiteral("paiement"), periodiciteLabel(periodicite_).toLower()}}),
            CountText::trParams(QStringLiteral("immo_form_resume_echeances"), QStringLiteral("count"), n, {{QStringLiteral("montant"), money(parEcheance)}}),
            trParams(QStringLiteral("immo_form_resume_total"), {{QStringLiteral("montant"), money(duree_ * mensuel)}, {QStringLiteral("duree"), d}})};
}

// Checks all three fields before answering, so their errors appear together. The signal goes out
// on success too, which lets the screen clear earlier errors.
bool ImmoContratFormState::validate() {
    errors_.clear();
    const QString required = AppTranslations::tr(kIcfRequired);
    if (bienId_.isEmpty()) errors_.insert(fieldBien, required);
    if (locataireId_.isEmpty()) errors_.insert(fieldLocataire, required);
    // The order picks the message: blank text is "required", "abc" is not an integer, and "0" is
    // too short.
    if (dureeText_.trimmed().isEmpty()) {
        errors_.insert(fieldDuree, required);
    } else if (const std::optional<qint64> n = icfWhole(dureeText_); !n) {
        errors_.insert(fieldDuree, AppTranslations::tr(kIcfInteger));
    } else if (*n < 1) {
        // A lease of no month has no period to pay and ends the day it starts.
        errors_.insert(fieldDuree, T(dureeTropCourte));
    }
    emit errorsChanged();
    return errors_.isEmpty();
}

QCoro::Task<ImmoContratFormState::Outcome> ImmoContratFormState::save() {
    using Kind = Outcome::Kind;
    if (!validate()) co_return Outcome{Kind::invalid, {}, {}, std::nullopt};
    const QString erreur = T("error");
    // validate() has already ruled out an empty id, so in practice this stops the new-tenant
    // marker.
    if (locataireId_.isEmpty() || locataireId_ == nouveauLocataire)
        co_return Outcome{Kind::refused, T(locataireRequisTitre), T(locataireRequis), std::nullopt};
    const BienImmobilier* bienFound = selectedBien();
    // An id can be set without its record, for instance when it came from the lease or the
    // preselection and the lists did not load.
    if (!bienFound) co_return Outcome{Kind::refused, erreur, T("immo_chosen_property_not_found"), std::nullopt};
    const ActeurImmobilier* locataireFound = selectedLocataire();
    if (!locataireFound)
        co_return Outcome{Kind::refused, erreur, T("immo_chosen_tenant_not_found"), std::nullopt};
    // Copied because the pointers lead into lists that may be replaced while the creation is
    // awaited.
    const BienImmobilier bien = *bienFound;
    const ActeurImmobilier locataire = *locataireFound;
    if (bien.loyerBase < 1) co_return Outcome{Kind::refused, T(loyerManquantTitre), T(ImmobilierContratService::sansLoyer), std::nullopt};
    // The dereference relies on validate() having accepted this same text as a whole number of at
    // least 1.
    const qint64 duree = *icfWhole(dureeText_);
    const QDateTime debut = dateDebut_;
    const QDateTime fin = ImmobilierContratService::computeDateFin(debut, duree);
    const std::optional<ActeurImmobilier> proprietaire =
        proprietaireChoisi() ? std::optional<ActeurImmobilier>(*proprietaireChoisi()) : std::nullopt;

    if (editing()) {
        // Stores whole copies of the property, tenant and owner, with an empty map for no owner.
        // Rent and charges are taken from the property as loaded, not from the previous lease.
        contrat_->update(sources_, docdb::Map{{ICFK::bien, bien.toJson()},
                                              {ICFK::locataire, locataire.toJson()},
                                              {ICFK::proprietaire, proprietaire ? proprietaire->toJson() : docdb::Map{}},
                                              {ICFK::dateDebut, debut},
                                              {ICFK::dateFin, fin},
                                              {ICFK::duree, duree},
                                              {ICFK::periodicitePaiementMois, periodicite_},
                                              {ICFK::loyerMensuel, bien.loyerBase},
                                              {ICFK::chargesMensuelles, bien.chargesBase},
                                              {ICFK::caution, caution_}});
        co_return Outcome{Kind::updated, T("success"), T("immo_lease_updated"), std::nullopt};
    }

    // The form may be closed during the awaits below, so the creation works on copies of its
    // members.
    const ImmoSources sources = sources_;
    const Boutique shop = shop_;
    const qint64 caution = caution_;
    const qint64 periodicite = periodicite_;
    try {
        const ImmobilierContratService service(sources);
        auto creating = service.createWithEcheances(bien, shop, caution, debut, duree, locataire, periodicite, proprietaire);
        const QString id = co_await creating;
        // Read back so that the outcome carries the lease as stored, not as typed.
        auto reading = sources.db.collection(ICFK::collection).doc(id).get();
        const docdb::DocumentSnapshot doc = co_await reading;
        // The creation has already returned an id at this point; this refusal reports that the
        // read back found no document.
        if (!doc.exists())
            co_return Outcome{Kind::refused, erreur, T("immo_lease_not_reread"), std::nullopt};
        co_return Outcome{Kind::created, T("success"),
                          T("immo_lease_created_attach"),
                          ContratLocation::fromJson(doc.id(), doc.data(), sources.clock.now())};
    } catch (const dorvik::Error& e) {
        // The service's two business refusals, no rent and already active, are titled as lease
        // matters; other errors get the general title. This handler must precede the
        // std::exception one, which would also catch these.
        const bool serviceRefusal = e.code() == QLatin1String(dorvik::Code::FailedPrecondition) &&
                                    (e.translationKey() == ImmobilierContratService::sansLoyer ||
                                     e.translationKey() == ImmobilierContratService::dejaActif);
        qCWarning(lcImmoContratForm) << "lease not created:" << e.what();
        co_return Outcome{Kind::refused, serviceRefusal ? T("immo_lease") : erreur, errorText(e), std::nullopt};
    } catch (const std::exception& e) {
        qCWarning(lcImmoContratForm) << "lease not created:" << e.what();
        co_return Outcome{Kind::refused, erreur, errorText(e), std::nullopt};
    }
}

// Returns "" once printed or shared, else the text to show. The lease is taken by value so that it
// outlives the awaits.
QCoro::Task<QString> ImmoContratFormState::print(ContratLocation contrat) {
    const ImmobilierContratPdfService pdf(sources_);
    const Boutique shop = shop_;
    try {
        auto building = pdf.generatePdf(shop, contrat);
        QByteArray bytes = co_await building;
        auto printing = pdf.shareOrPrint(ImmobilierContratPdfService::fileName(contrat), std::move(bytes));
        co_await printing;
        co_return QString();
    } catch (const std::exception& e) {
        qCWarning(lcImmoContratForm) << "lease not printed:" << contrat.id << e.what();
        co_return errorText(e);
    }
}

QString ImmoContratFormState::errorText(const std::exception& e) {
    if (const auto* ours = dynamic_cast<const dorvik::Error*>(&e)) {
        // A specific key is translated. The generic unknown key gives way to the detail when there
        // is one, since that says more.
        if (ours->translationKey() != dorvik::kUnknownErrorKey || ours->detail().isEmpty())
            return AppTranslations::tr(ours->translationKey());
        return ours->detail();
    }
    const QString what = QString::fromUtf8(e.what());
    return what.isEmpty() ? AppTranslations::tr(dorvik::kUnknownErrorKey) : what;
}
