/*
 * Runs a building's create-or-edit form. The constructor starts a background read of the shop's
 * owners; its answer fills owners_, which ownerEntries() offers and document() looks up again.
 * initialValues() seeds the fields, valid() checks them, and document() turns them into the map
 * that save() writes. Whether immeuble_ holds a building decides between edit and creation.
 * document() does not check the required fields itself, so valid() has to pass before save().
 */
#include "real_estate/immo_immeuble_form_state.h"

#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_fields.h"
#include "clock/clock.h"

#include <algorithm>

namespace IifBK = BienImmobilierKeys;

ImmoImmeubleFormState::ImmoImmeubleFormState(ImmoSources sources, Boutique shop, std::optional<BienImmobilier> immeuble, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), immeuble_(std::move(immeuble)) {
    loadOwners();
}

ImmoImmeubleFormState::~ImmoImmeubleFormState() = default;

QString ImmoImmeubleFormState::title() const {
    return isEdit() ? QStringLiteral("Modifier l'immeuble") : QStringLiteral("Nouvel immeuble");
}

void ImmoImmeubleFormState::retryOwners() {
    // A read already out is left to finish: starting another would expire its token and drop its
    // answer.
    if (status_ == Owners::loading) return;
    loadOwners();
}

void ImmoImmeubleFormState::loadOwners() {
    status_ = Owners::loading;
    ownersError_.clear();
    // reading_ is the token's sole owner, so replacing it here, or destroying the form, expires
    // the weak_ptr held by the earlier read. The 0 means nothing; only the lifetime counts.
    reading_ = std::make_shared<int>(0);
    std::weak_ptr<int> token = reading_;
    const docdb::Query query = ActeurImmobilier::getByBoutique(sources_.db, shop_, TypeActeur::proprietaire);
    QDateTime now = sources_.clock.now();
    // The lambda captures nothing: a coroutine keeps its parameters in its own frame, while
    // captures live in the lambda object, which may be gone after the first co_await. self is a
    // raw pointer, to be touched only once the token has been checked.
    runInBackground([](ImmoImmeubleFormState* self, std::weak_ptr<int> token, docdb::Query query, QDateTime now) -> QCoro::Task<void> {
        std::vector<ActeurImmobilier> read;
        std::exception_ptr failure;
        try {
            auto reading = query.get();
            const docdb::QuerySnapshot snap = co_await reading;
            // The owners gather in a local list, so one that throws here fails the whole read and
            // leaves owners_ as it was.
            for (const docdb::DocumentSnapshot& doc : snap.docs()) read.push_back(ActeurImmobilier::fromJson(doc.id(), doc.data(), now));
        } catch (...) {
            failure = std::current_exception();
        }
        // The form may have closed, or retried, while the read was out.
        if (token.expired()) co_return;
        if (failure) {
            self->status_ = Owners::failed;
            self->ownersError_ = messageOf(failure);
        } else {
            self->owners_ = std::move(read);
            self->status_ = Owners::ready;
        }
        emit self->ownersChanged();
    }(this, token, query, now));
}

std::vector<ImmoImmeubleFormState::OwnerEntry> ImmoImmeubleFormState::ownerEntries() const {
    std::vector<OwnerEntry> out;
    // With A and B listed and C recorded, the entries are C, A, B. Until the owners have been
    // read, the recorded one is the only entry.
    if (immeuble_ && immeuble_->proprietaire) {
        const docdb::Map& recorded = *immeuble_->proprietaire;
        const QString id = ImmoFields::idOf(recorded);
        const bool listed = std::any_of(owners_.begin(), owners_.end(), [&id](const ActeurImmobilier& a) { return a.id == id; });
        if (!id.isEmpty() && !listed) {
            const QString nom = (recorded.value(ActeurImmobilierKeys::prenom).toString() + QLatin1Char(' ') +
                                 recorded.value(ActeurImmobilierKeys::nom).toString())
                                    .trimmed();
            out.push_back({id, nom.isEmpty() ? id : nom});
        }
    }
    for (const ActeurImmobilier& a : owners_) out.push_back({a.id, a.nomComplet()});
    return out;
}

ImmoImmeubleFormState::Values ImmoImmeubleFormState::initialValues() const {
    Values v;
    // One floor is the lowest count checkFloors() accepts; an edited building with no stored count
    // shows it too.
    v.nombreEtages = QStringLiteral("1");
    if (!immeuble_) return v;
    v.nom = immeuble_->nom;
    v.description = immeuble_->description.value_or(QString());
    v.adresse = immeuble_->adresse;
    v.ville = immeuble_->ville.value_or(QString());
    v.quartier = immeuble_->quartier.value_or(QString());
    if (immeuble_->nombreEtages) v.nombreEtages = QString::number(*immeuble_->nombreEtages);
    if (immeuble_->proprietaire) v.proprietaireId = ImmoFields::idOf(*immeuble_->proprietaire);
    return v;
}

QString ImmoImmeubleFormState::checkRequired(const QString& text) {
    // An empty answer means the check passed, which checkFloors() and valid() rely on. Text made
    // of spaces counts as missing.
    return text.trimmed().isEmpty() ? AppTranslations::tr(trKey("immo_field_required")) : QString();
}

QString ImmoImmeubleFormState::checkFloors(const QString& text) {
    if (const QString empty = checkRequired(text); !empty.isEmpty()) return empty;
    bool ok = false;
    // "2.5" or a number beyond 64 bits does not parse and gets the integer message; "0" and "-3"
    // parse and get the minimum message.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) return AppTranslations::tr(trKey("immo_field_integer"));
    if (n < 1) return AppTranslations::tr(trKey("immo_field_min_one"));
    return {};
}

bool ImmoImmeubleFormState::valid(const Values& v) {
    return checkRequired(v.nom).isEmpty() && checkRequired(v.adresse).isEmpty() && checkFloors(v.nombreEtages).isEmpty();
}

docdb::Map ImmoImmeubleFormState::document(const Values& v) const {
    // Optional texts left blank are written as empty strings, not omitted. A floor count that does
    // not parse would become 0 here. The images are carried over from the edited building, as
    // Values has no field for them.
    docdb::Map map{
        {IifBK::nom, v.nom.trimmed()},
        {IifBK::description, v.description.trimmed()},
        {IifBK::type, BienLabels::type(TypeBien::immeuble)},
        {IifBK::statut, BienLabels::statut(StatutBien::vacant)},
        {IifBK::adresse, v.adresse.trimmed()},
        {IifBK::ville, v.ville.trimmed()},
        {IifBK::quartier, v.quartier.trimmed()},
        {IifBK::nombreEtages, v.nombreEtages.trimmed().toLongLong()},
        {IifBK::images, ImmoFields::toArray(immeuble_ ? immeuble_->images : QStringList())},
        {IifBK::boutique, shop_.toEmbeddedJson()},
    };
    // An edit keeps the figures the form has no field for: writing 0 would erase what an import
    // or another device stored. A new building starts at 0.
    if (!immeuble_) {
        map.insert(IifBK::superficie, 0);
        map.insert(IifBK::nombrePieces, 0);
        map.insert(IifBK::loyerBase, 0);
        map.insert(IifBK::chargesBase, 0);
    }
    if (!v.proprietaireId.isEmpty()) {
        const auto chosen = std::find_if(owners_.begin(), owners_.end(), [&v](const ActeurImmobilier& a) { return a.id == v.proprietaireId; });
        if (chosen != owners_.end()) {
            // A listed owner is embedded afresh, so an edit renews the stored copy even when the
            // choice did not change.
            map.insert(IifBK::proprietaire, chosen->toJson());
        } else {
            // The recorded owner no longer listed stays as stored; any other id is no choice of this form.
            const bool recorded = immeuble_ && immeuble_->proprietaire && ImmoFields::idOf(*immeuble_->proprietaire) == v.proprietaireId;
            if (!recorded) throw dorvik::Error(dorvik::Code::NotFound, QStringLiteral("Propriétaire introuvable."));
        }
    }
    return map;
}

QCoro::Task<BienImmobilier> ImmoImmeubleFormState::save(Values v) {
    // An unknown owner throws here, before anything is written; the caller receives the error when
    // it awaits the task.
    docdb::Map map = document(v);
    if (immeuble_) {
        immeuble_->update(sources_, map);
        // The edited building is answered without reading it back: the stored fields first, then
        // the written ones over them, so that those absent from the map, such as superficie, keep
        // their values.
        docdb::Map merged = immeuble_->toJson();
        for (const auto& [key, value] : map) merged.insert(key, value);
        co_return BienImmobilier::fromJson(immeuble_->id, merged, sources_.clock.now());
    }
    // create() gets a pointer to the map, which lives in this coroutine's frame and so outlasts
    // the wait.
    auto creating = BienImmobilier::create(sources_, shop_, &map);
    const docdb::DocumentReference ref = co_await creating;
    auto reading = ref.get();
    const docdb::DocumentSnapshot doc = co_await reading;
    // When the new document is not found on reading back, the map stands in for its content.
    co_return BienImmobilier::fromJson(doc.id(), doc.exists() ? doc.data() : map, sources_.clock.now());
}

QString ImmoImmeubleFormState::messageOf(const std::exception_ptr& error) { return ErrorTexts::shown(error); }
