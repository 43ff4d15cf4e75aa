/*
 * Holds the supplier sheet's texts as they are typed, checks the name and builds the map to be
 * stored. Optional texts keep a field never filled (null) apart from one that was emptied ("").
 * values checks nothing itself, so valider has to come first.
 */
#include "suppliers/fournisseur_form_state.h"

#include "foundation/app_translations.h"
#include "foundation/phone_number.h"
#include "suppliers/fournisseur_keys.h"

const QString FournisseurFormState::nomObligatoire = QStringLiteral("Le nom est obligatoire");

FournisseurFormState::FournisseurFormState(std::optional<Fournisseur> fournisseur, QObject* parent)
    : QObject(parent), fournisseur_(std::move(fournisseur)) {
    if (!fournisseur_) return;
    nom_ = fournisseur_->nom;
    telephone_ = fournisseur_->telephone;
    email_ = fournisseur_->email;
    adresse_ = fournisseur_->adresse;
}

QString FournisseurFormState::titreKey() const { return edition() ? trKey("permission_modifierFournisseur") : trKey("new_supplier"); }

void FournisseurFormState::setNom(const QString& text) {
    nom_ = text;
    // Typing lifts the refusal without checking again, and signals only when there was one to
    // lift.
    if (!erreurNom_.isEmpty()) {
        erreurNom_.clear();
        emit erreurChanged();
    }
}
void FournisseurFormState::setTelephone(const QString& text) { telephone_ = text; }
void FournisseurFormState::setEmail(const QString& text) { email_ = text; }
void FournisseurFormState::setAdresse(const QString& text) { adresse_ = text; }

bool FournisseurFormState::valider() {
    // Trimming serves the test alone: "  " is refused, but " Ali " passes and keeps its spaces.
    erreurNom_ = !nom_ || nom_->trimmed().isEmpty() ? nomObligatoire : QString();
    emit erreurChanged();
    return erreurNom_.isEmpty();
}

docdb::Map FournisseurFormState::values() const {
    const auto value = [](const std::optional<QString>& t) { return t ? docdb::Value(*t) : docdb::Value(); };
    // The phone is the one text converted on its way out; telephone_ itself keeps what was typed.
    return docdb::Map{{FournisseurKeys::nom, value(nom_)},
                      {FournisseurKeys::telephone, value(telephone_ ? std::optional(PhoneNumbers::stored(*telephone_)) : std::nullopt)},
                      {FournisseurKeys::email, value(email_)},
                      {FournisseurKeys::adresse, value(adresse_)}};
}
