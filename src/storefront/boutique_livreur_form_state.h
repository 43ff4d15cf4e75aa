#pragma once

#include "cash/cash_device.h"
#include "orders/boutique_livreur.h"
#include "session/boutique.h"

#include <QObject>
#include <QString>

#include <optional>

// The add and edit sheet of a delivery person without widgets: its fields' rules (required after
// trimming, then a minimum length counting blanks), the submit rule (a trimmed name of two
// characters and a valid mobile number) and the write.
class BoutiqueLivreurFormState : public QObject {
    Q_OBJECT
public:
    static constexpr int nomMinLength = 2;
    static constexpr int telephoneMinLength = 8;

    BoutiqueLivreurFormState(CashDevice device, Boutique shop, std::optional<BoutiqueLivreur> livreur = std::nullopt,
                             QObject* parent = nullptr);

    bool editing() const { return livreur_.has_value(); }
    // "public_website_livreur_add" or "edit".
    QString titleKey() const;
    QString initialNom() const { return livreur_ ? livreur_->nom : QString(); }
    QString initialTelephone() const { return livreur_ ? livreur_->telephone : QString(); }

    // The field's first failing rule, translated; none when it passes.
    static std::optional<QString> nomError(const QString& nom);
    static std::optional<QString> telephoneError(const QString& telephone);

    enum class Outcome {
        invalidFields,  // a field's message shows; nothing written
        refused,        // the submit rule's error toast; the sheet stays open with its values
        saved,          // the sheet closes, the success toast
        failed,         // the sheet closes, the error toast with the refusal's text
    };
    // Before the sheet closes: invalidFields or refused (its toast shown), none when the values
    // may be written.
    std::optional<Outcome> refusal(const QString& nom, const QString& telephone);
    // The refusal, else the write with its toast.
    Outcome submit(const QString& nom, const QString& telephone);

signals:
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    CashDevice device_;
    Boutique shop_;
    std::optional<BoutiqueLivreur> livreur_;
};
