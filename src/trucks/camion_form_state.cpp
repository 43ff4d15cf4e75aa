/*
 * Holds the texts, status, errors and current step of a two-step truck form and turns them into
 * one creation or one update. An edit starts with the truck's values in the text map, a new truck
 * with an empty map. goNext() checks the current step, then moves on or saves; goBack() returns to
 * the first step and keeps what was typed. save() builds the field map, hands it to the service
 * and reports the outcome through signals.
 */
#include "trucks/camion_form_state.h"

#include "foundation/app_translations.h"
#include "trucks/camion_failure_text.h"
#include "trucks/camion_keys.h"

namespace {

namespace CfsKeys = CamionKeys;

QString cfsTr(const QString& key) { return AppTranslations::tr(key); }

// Fields per step, and the required ones among them.
const QStringList& cfsRequired(int step) {
    // The second step requires nothing, so its check passes even when the driver is left blank.
    static const QStringList identity{CfsKeys::immatriculation, CfsKeys::marque};
    static const QStringList none;
    return step == CamionFormState::identityStep ? identity : none;
}

}  // namespace

CamionFormState::CamionFormState(TruckSources sources, Boutique shop, std::optional<Camion> camion, QObject* parent)
    : QObject(parent), service_(sources), shop_(std::move(shop)), camion_(std::move(camion)) {
    if (!camion_) return;
    const Camion& c = *camion_;
    statut_ = c.statut;
    texts_.insert(CfsKeys::immatriculation, c.immatriculation);
    texts_.insert(CfsKeys::marque, c.marque);
    texts_.insert(CfsKeys::modele, c.modele.value_or(QString()));
    texts_.insert(CfsKeys::annee, c.annee ? QString::number(*c.annee) : QString());
    texts_.insert(CfsKeys::chauffeurNom, c.chauffeurNom.value_or(QString()));
    texts_.insert(CfsKeys::chauffeurTelephone, c.chauffeurTelephone.value_or(QString()));
    texts_.insert(CfsKeys::notes, c.notes.value_or(QString()));
}

// None means that the field was never filled in; a field emptied by the user, or blank on the
// edited truck, gives an empty text.
std::optional<QString> CamionFormState::text(const QString& key) const {
    if (!texts_.contains(key)) return std::nullopt;
    return texts_.value(key);
}

void CamionFormState::setText(const QString& key, const QString& text) {
    // Setting the same text again does nothing. Typing emits changed() only when it clears a shown
    // error, not at each keystroke.
    if (texts_.contains(key) && texts_.value(key) == text) return;
    texts_.insert(key, text);
    // A field fixed since its error was shown says so no more.
    if (errors_.contains(key) && !text.trimmed().isEmpty()) {
        errors_.remove(key);
        emit changed();
    }
}

void CamionFormState::setStatut(CamionStatut statut) {
    statut_ = statut;
    emit changed();
}

QString CamionFormState::headerKey() const { return isEdit() ? trKey("camion_edit") : trKey("camion_add"); }
QString CamionFormState::stepTitleKey() const {
    return step_ == identityStep ? trKey("camion_step_identity") : trKey("camion_step_driver");
}
QString CamionFormState::stepCounter() const {
    return cfsTr(trKey("storefront_checkout_step_counter"))
        .replace(QStringLiteral("@current"), QString::number(step_ + 1))
        .replace(QStringLiteral("@total"), QStringLiteral("2"));
}
QString CamionFormState::backKey() const { return step_ == identityStep ? trKey("cancel") : trKey("previous"); }
QString CamionFormState::nextKey() const {
    if (step_ == identityStep) return trKey("next");
    return isEdit() ? trKey("save") : trKey("camion_add");
}

bool CamionFormState::validateStep(int step) {
    bool ok = true;
    // The loop goes on after a blank field, so that all missing fields are marked at once.
    for (const QString& key : cfsRequired(step)) {
        if (texts_.value(key).trimmed().isEmpty()) {
            errors_.insert(key, cfsTr(trKey("required")));
            ok = false;
        } else {
            errors_.remove(key);
        }
    }
    return ok;
}

bool CamionFormState::validateCurrentStep() {
    const bool ok = validateStep(step_);
    emit changed();
    return ok;
}

void CamionFormState::goNext() {
    if (!validateCurrentStep()) return;
    if (step_ == identityStep) {
        step_ = driverStep;
        emit changed();
        return;
    }
    save();
}

bool CamionFormState::goBack() {
    // True tells the caller that there is no earlier step and the form may be left; false means
    // that the step back was made here.
    if (step_ == identityStep) return true;
    step_ = identityStep;
    emit changed();
    return false;
}

// Fields this form does not handle, such as the mileage, are left out of the map, so an update
// keeps them.
docdb::Map CamionFormState::buildMap() const {
    docdb::Map m;
    const auto put = [&](const QString& key, bool upper) {
        // A field never touched goes in as null, one emptied by the user as an empty text.
        if (!texts_.contains(key)) {
            m.insert(key, docdb::Value());
            return;
        }
        const QString t = texts_.value(key).trimmed();
        m.insert(key, upper ? t.toUpper() : t);
    };
    put(CfsKeys::immatriculation, true);
    put(CfsKeys::marque, false);
    put(CfsKeys::modele, false);
    bool whole = false;
    // The whole text must be a number: " 2015 " gives 2015, while a blank, "20x" or a number too
    // large for 64 bits gives null.
    const qint64 annee = texts_.value(CfsKeys::annee).trimmed().toLongLong(&whole);
    m.insert(CfsKeys::annee, whole ? docdb::Value(annee) : docdb::Value());
    put(CfsKeys::chauffeurNom, false);
    put(CfsKeys::chauffeurTelephone, false);
    put(CfsKeys::notes, false);
    m.insert(CfsKeys::statut, CamionStatuts::storedText(statut_));
    return m;
}

void CamionFormState::save() {
    // One save per form: a tap while the wait dialog is up, or after the save, writes nothing.
    if (saving_ || savedId_) return;
    // The identity is checked again whatever the step, and a failure brings the user back to the
    // page where the missing fields are.
    if (!validateStep(identityStep)) {
        step_ = identityStep;
        emit changed();
        return;
    }
    // Set before the signal, so that a slot calling save() again is turned away.
    saving_ = true;
    emit busyChanged(true);
    try {
        const docdb::Map fields = buildMap();
        QString id;
        if (camion_) {
            service_.updateCamion(*camion_, fields);
            id = camion_->id;
        } else {
            id = service_.createCamion(shop_, fields);
        }
        // Recorded before the signals and never reset here, which blocks a second creation of the
        // same truck. After a failure it stays empty and saving_ is lowered, so the user can try
        // again.
        savedId_ = id;
        saving_ = false;
        emit busyChanged(false);
        emit savedCamion(id);
        emit toast(true, cfsTr(isEdit() ? trKey("camion_updated_success") : trKey("camion_created_success")),
                   cfsTr(trKey("operation_successful")));
    } catch (const std::exception& e) {
        saving_ = false;
        emit busyChanged(false);
        emit toast(false, camionFailureText(e), cfsTr(trKey("error")));
    }
}
