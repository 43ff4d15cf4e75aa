/*
 * Checks a typed name and phone number in two passes, then writes them. submit() first asks
 * refusal(), which runs the field rules on the raw text and then a stricter test on the trimmed
 * text. Values that pass go to an update when the form was given a record, else to a create. An
 * exception from the write ends as a toast and an outcome, and does not leave submit().
 */
#include "storefront/boutique_livreur_form_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "orders/boutique_livreur_keys.h"

namespace {
// Rethrows to learn the type. An error with a specific key gives that key's translation; one with
// the unknown key, like any other exception, falls through to the general text.
QString livreurFormFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        if (e.translationKey() != dorvik::kUnknownErrorKey) return AppTranslations::tr(e.translationKey());
    } catch (...) {
    }
    return WriteGuardService::errorText(error);
}

QString livreurMinLength(int count) {
    return trParams(QStringLiteral("field_min_length"), {{QStringLiteral("count"), QString::number(count)}});
}
}  // namespace

BoutiqueLivreurFormState::BoutiqueLivreurFormState(CashDevice device, Boutique shop, std::optional<BoutiqueLivreur> livreur,
                                                   QObject* parent)
    : QObject(parent), device_(std::move(device)), shop_(std::move(shop)), livreur_(std::move(livreur)) {}

QString BoutiqueLivreurFormState::titleKey() const {
    return editing() ? QStringLiteral("edit") : QStringLiteral("public_website_livreur_add");
}

// Blanks are trimmed for the first rule but counted by the second: "A" followed by a space has
// size 2 and passes here, then is refused by refusal(), where its trimmed size is 1.
std::optional<QString> BoutiqueLivreurFormState::nomError(const QString& nom) {
    if (nom.trimmed().isEmpty()) return T("name_required");
    if (nom.size() < nomMinLength) return livreurMinLength(nomMinLength);
    return std::nullopt;
}

std::optional<QString> BoutiqueLivreurFormState::telephoneError(const QString& telephone) {
    if (telephone.trimmed().isEmpty()) return T("phone_required");
    if (telephone.size() < telephoneMinLength) return livreurMinLength(telephoneMinLength);
    return std::nullopt;
}

// Emits a toast when it answers refused, and submit() calls it again, so calling submit() after a
// refused answer shows the toast twice.
std::optional<BoutiqueLivreurFormState::Outcome> BoutiqueLivreurFormState::refusal(const QString& nom, const QString& telephone) {
    if (nomError(nom) || telephoneError(telephone)) return Outcome::invalidFields;
    // The form's rules count blanks; what is stored does not.
    if (nom.trimmed().size() < nomMinLength || !normalizeLivreurTelephone(telephone.trimmed())) {
        emit toast(false, T("public_website_livreur_invalid"), T("error"));
        return Outcome::refused;
    }
    return std::nullopt;
}

BoutiqueLivreurFormState::Outcome BoutiqueLivreurFormState::submit(const QString& nomText, const QString& telephoneText) {
    if (const std::optional<Outcome> refused = refusal(nomText, telephoneText)) return *refused;
    const QString nom = nomText.trimmed();
    // refusal() has already obtained a number from this same trimmed text, which is why the value
    // is dereferenced below without a test.
    const std::optional<QString> telephone = normalizeLivreurTelephone(telephoneText.trimmed());
    // The user callback may be unset; the write then receives no user.
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    try {
        // The map carries just the two fields the form edits. livreur_ is not reloaded afterwards,
        // so the initial values stay those the form opened with.
        if (livreur_) {
            livreur_->update(device_.db, device_.guard.get(), user, device_.permissions(),
                             docdb::Map{{BoutiqueLivreurKeys::nom, nom}, {BoutiqueLivreurKeys::telephone, *telephone}});
            emit toast(true, T("public_website_livreur_updated"), T("operation_successful"));
        } else {
            BoutiqueLivreur::create(device_.db, device_.guard.get(), user, device_.permissions(), shop_, nom, *telephone);
            emit toast(true, T("public_website_livreur_added"), T("operation_successful"));
        }
    } catch (...) {
        emit toast(false, livreurFormFailure(std::current_exception()), T("error"));
        return Outcome::failed;
    }
    return Outcome::saved;
}
