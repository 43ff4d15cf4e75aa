/*
 * Carries an actor from typed text to a stored record. The constructor spreads an existing actor
 * over plain fields, validate() checks them, recordMap() turns them into a map, and save() runs
 * the last two before it creates or updates. After an update, merged() rebuilds the full actor
 * locally, because the tenant copies are rewritten from a whole actor and not from the written
 * keys. Whether acteur_ holds a value decides between creation and edit throughout, and saving_
 * turns away a second save while one is waiting.
 */
#include "real_estate/immo_acteur_form_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/phone_number.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/immobilier_snapshot_sync_service.h"

#include <QRegularExpression>

namespace {
namespace IafK = ActeurImmobilierKeys;

// Blank: nothing but white space; else the text trimmed.
std::optional<QString> iafNonBlank(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

bool iafLooksLikeEmail(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(text).hasMatch();
}

// The kind is read only once the value is known to be a transform, so plain values stop at the
// first test.
bool iafIsDelete(const docdb::Value& v) { return v.isTransform() && v.toTransform().kind == docdb::Transform::Kind::Delete; }

// An application error with a translation key gives its translated text; any other exception gives
// its own what(), read as UTF-8.
QString iafReason(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e); d && !d->translationKey().isEmpty())
        return AppTranslations::tr(d->translationKey());
    return QString::fromUtf8(e.what());
}
}  // namespace

// The list is built once and lives until the program ends, so the reference handed out stays
// valid. Text and stored value differ for two entries: the long identity card label is stored as
// "CNI", and "—" stands for no value, which recordMap() treats as a blank field.
const QList<ImmoActeurFormState::PieceChoice>& ImmoActeurFormState::pieceChoices() {
    static const QList<PieceChoice> choices = {
        {QStringLiteral("—"), std::nullopt},
        {QStringLiteral("Carte Nationale d'Identité (CNI)"), QStringLiteral("CNI")},
        {QStringLiteral("Passeport"), QStringLiteral("Passeport")},
        {QStringLiteral("Permis de conduire"), QStringLiteral("Permis de conduire")},
        {QStringLiteral("Carte de séjour"), QStringLiteral("Carte de séjour")},
        {QStringLiteral("Carte consulaire"), QStringLiteral("Carte consulaire")},
        {QStringLiteral("Autre"), QStringLiteral("Autre")},
    };
    return choices;
}

ImmoActeurFormState::ImmoActeurFormState(ImmoSources sources, Boutique shop, std::optional<ActeurImmobilier> acteur,
                                         std::optional<TypeActeur> typeVerrouille, QObject* parent)
    : QObject(parent), s_(std::move(sources)), shop_(std::move(shop)), acteur_(std::move(acteur)), typeVerrouille_(typeVerrouille) {
    // Without an actor the fields stay empty and type_ keeps its default, locataire.
    if (!acteur_) return;
    // type() answers an imposed kind before this one, so when both exist the imposed kind is the
    // one shown and written.
    type_ = acteur_->type;
    prenom_ = acteur_->prenom;
    nom_ = acteur_->nom;
    // An absent value becomes empty text, which recordMap() reads as absent again, so a field left
    // untouched keeps its meaning.
    telephone_ = acteur_->telephone.value_or(QString());
    email_ = acteur_->email.value_or(QString());
    adresse_ = acteur_->adresse.value_or(QString());
    numero_ = acteur_->numeroPieceIdentite.value_or(QString());
    // A stored kind the drop-down does not offer shows as "—" and is kept until changed.
    piece_ = acteur_->pieceIdentite;
}

// Editing is tested first, so an edited tenant gets the general title even when the kind is
// imposed. An empty typeVerrouille compares unequal to every kind and falls through to the last
// line.
QString ImmoActeurFormState::titleOf(bool editing, std::optional<TypeActeur> typeVerrouille) {
    if (editing) return QStringLiteral("Modifier l'acteur");
    if (typeVerrouille == TypeActeur::locataire) return QStringLiteral("Nouveau locataire");
    return QStringLiteral("Nouvel acteur");
}

QString ImmoActeurFormState::subtitleOf(bool editing, std::optional<TypeActeur> typeVerrouille) {
    if (!editing && typeVerrouille == TypeActeur::locataire) return QStringLiteral("Fiche locataire");
    return QStringLiteral("Fiche acteur immobilier");
}

ImmoActeurFormState::Errors ImmoActeurFormState::validate() const {
    Errors e;
    const QString required = AppTranslations::tr(QStringLiteral("field_required"));
    if (prenom_.trimmed().isEmpty()) e.prenom = required;
    if (nom_.trimmed().isEmpty()) e.nom = required;
    if (const auto mail = iafNonBlank(email_); mail && !iafLooksLikeEmail(*mail)) e.email = AppTranslations::tr(QStringLiteral("invalid_email"));
    return e;
}

docdb::Map ImmoActeurFormState::recordMap() const {
    docdb::Map m;
    m.insert(IafK::type, ActeurImmobilier::typeLabelFrom(type()));
    m.insert(IafK::prenom, prenom_);
    m.insert(IafK::nom, nom_);
    m.insert(IafK::boutique, shop_.toEmbeddedJson());
    const bool edit = editing();
    // A blank field has two outcomes. On an edit it puts a delete marker, since leaving the key
    // out would say nothing about the old value; on a creation there is no old value, so the key
    // is simply left out.
    const auto put = [&](const QString& key, const std::optional<QString>& value) {
        if (value)
            m.insert(key, *value);
        else if (edit)
            m.insert(key, docdb::FieldValue::deleteField());
    };
    // The blank test runs on what PhoneNumbers::stored() returns, not on the typed text, so a
    // number it reduces to nothing counts as blank.
    put(IafK::telephone, iafNonBlank(PhoneNumbers::stored(telephone_)));
    put(IafK::email, iafNonBlank(email_));
    put(IafK::adresse, iafNonBlank(adresse_));
    put(IafK::pieceIdentite, piece_ ? iafNonBlank(*piece_) : std::nullopt);
    put(IafK::numeroPieceIdentite, iafNonBlank(numero_));
    return m;
}

// Lays the written map over the old actor's own map and reads the result back. With nom "A" and an
// e-mail before, and nom "B" and a delete marker for the e-mail written, the result has nom "B"
// and no e-mail.
ActeurImmobilier ImmoActeurFormState::merged(const ActeurImmobilier& before, const docdb::Map& written) {
    docdb::Map all = before.toJson();
    for (const auto& [key, value] : written) {
        // A delete marker is an instruction and not data: left in the map, it would reach
        // fromJson() as the field's value.
        if (iafIsDelete(value))
            all.remove(key);
        else
            all.insert(key, value);
    }
    return ActeurImmobilier::fromJson(before.id, all, before.dateCreation);
}

void ImmoActeurFormState::setSaving(bool on) {
    // Listeners hear real changes only; setting the same state again emits nothing.
    if (saving_ == on) return;
    saving_ = on;
    emit savingChanged(on);
}

QCoro::Task<ImmoActeurFormState::Outcome> ImmoActeurFormState::save() {
    Outcome out;
    // The outcome starts as a failure, so each early return and each exception answers "Erreur"
    // without further work. The title is changed after the last step has succeeded.
    out.title = QStringLiteral("Erreur");
    if (saving_) co_return out;
    // The message stays empty here; the text for each field comes from calling validate(). Both
    // refusals come before setSaving(true), so neither leaves the flag on.
    if (validate().any()) co_return out;
    setSaving(true);
    try {
        docdb::Map map = recordMap();
        if (!acteur_) {
            const docdb::DocumentReference ref = ActeurImmobilier::create(s_, &map);
            // The add is queued and the map completed in place: the new actor is what it holds.
            out.acteur = ActeurImmobilier::fromJson(ref.id(), map, s_.clock.now());
            out.message = QStringLiteral("Acteur créé avec succès");
        } else {
            // The update goes first, then the copies, which take their values from the merged
            // actor.
            acteur_->update(s_, map);
            const ActeurImmobilier saved = merged(*acteur_, map);
            // The service sits in the coroutine's frame, so it is still there when the sync
            // resumes after a suspension.
            ImmobilierSnapshotSyncService sync(s_);
            QCoro::Task<void> copies = sync.syncLocataireSnapshots(saved, shop_);
            co_await copies;
            out.acteur = saved;
            out.message = QStringLiteral("Acteur modifié");
        }
        // Reached only when each step above has returned, the sync of the copies included; an
        // exception jumps over it and leaves saved false.
        out.saved = true;
        out.title = QStringLiteral("Succès");
    } catch (const std::exception& e) {
        out.message = iafReason(e);
    }
    // Placed after the try block so that success and a caught failure both release the form.
    setSaving(false);
    co_return out;
}
