#pragma once

#include "docdb/value.h"
#include "suppliers/fournisseur.h"

#include <QObject>
#include <QString>

#include <optional>

// The supplier sheet's fields: the name, the phone, the e-mail and the address, as typed (not
// trimmed), each none until it was first filled. Only the name is required.
class FournisseurFormState : public QObject {
    Q_OBJECT
public:
    // The edited supplier's values, or none for a new one.
    explicit FournisseurFormState(std::optional<Fournisseur> fournisseur = std::nullopt, QObject* parent = nullptr);

    const std::optional<Fournisseur>& fournisseur() const { return fournisseur_; }
    bool edition() const { return fournisseur_.has_value(); }
    // "permission_modifierFournisseur" for an edit, else "new_supplier".
    QString titreKey() const;

    const std::optional<QString>& nom() const { return nom_; }
    const std::optional<QString>& telephone() const { return telephone_; }
    const std::optional<QString>& email() const { return email_; }
    const std::optional<QString>& adresse() const { return adresse_; }
    void setNom(const QString& text);
    void setTelephone(const QString& text);
    void setEmail(const QString& text);
    void setAdresse(const QString& text);

    // The name's refusal, "Le nom est obligatoire", until it changes; empty when none.
    const QString& erreurNom() const { return erreurNom_; }
    bool valider();
    // {nom, telephone, email, adresse}: the texts as held, null for a field never filled.
    docdb::Map values() const;

    static const QString nomObligatoire;

signals:
    void erreurChanged();

private:
    std::optional<Fournisseur> fournisseur_;
    std::optional<QString> nom_, telephone_, email_, adresse_;
    QString erreurNom_;
};
