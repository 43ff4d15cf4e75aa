#pragma once

#include "docdb/value.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The actor form's state: the fields as typed, their checks, the record's map (optional fields
// trimmed, blank ones left out of a creation and deleted from an edited actor) and the save,
// which after an edit rewrites the tenant copies of the shop's leases and transactions.
class ImmoActeurFormState : public QObject {
    Q_OBJECT
public:
    // An identity document as the drop-down shows it (a key, or "—": none) and as it is stored.
    struct PieceChoice {
        QString text;
        std::optional<QString> value;
    };
    static const QList<PieceChoice>& pieceChoices();

    struct Errors {
        QString prenom, nom, email;
        bool any() const { return !prenom.isEmpty() || !nom.isEmpty() || !email.isEmpty(); }
    };
    struct Outcome {
        bool saved = false;
        std::optional<ActeurImmobilier> acteur;
        QString message;
        QString title;
    };

    ImmoActeurFormState(ImmoSources sources, Boutique shop, std::optional<ActeurImmobilier> acteur,
                        std::optional<TypeActeur> typeVerrouille, QObject* parent = nullptr);

    QString title() const { return titleOf(editing(), typeVerrouille_); }
    QString subtitle() const { return subtitleOf(editing(), typeVerrouille_); }
    static QString titleOf(bool editing, std::optional<TypeActeur> typeVerrouille);
    static QString subtitleOf(bool editing, std::optional<TypeActeur> typeVerrouille);
    // The kind's drop-down: only when the caller imposes none.
    bool showsKind() const { return !typeVerrouille_; }
    bool editing() const { return acteur_.has_value(); }

    TypeActeur type() const { return typeVerrouille_ ? *typeVerrouille_ : type_; }
    QString prenom() const { return prenom_; }
    QString nom() const { return nom_; }
    QString telephone() const { return telephone_; }
    QString email() const { return email_; }
    QString adresse() const { return adresse_; }
    std::optional<QString> pieceIdentite() const { return piece_; }
    QString numeroPieceIdentite() const { return numero_; }

    void setType(TypeActeur type) { type_ = type; }
    void setPrenom(const QString& t) { prenom_ = t; }
    void setNom(const QString& t) { nom_ = t; }
    void setTelephone(const QString& t) { telephone_ = t; }
    void setEmail(const QString& t) { email_ = t; }
    void setAdresse(const QString& t) { adresse_ = t; }
    void setPieceIdentite(std::optional<QString> v) { piece_ = std::move(v); }
    void setNumeroPieceIdentite(const QString& t) { numero_ = t; }

    // The form layer's standard messages; names of spaces are empty, a blank e-mail passes.
    Errors validate() const;
    // What the record takes: the kind, the names as typed, the shop's copy, then the optional
    // fields by the blank rule.
    docdb::Map recordMap() const;
    // The actor as saved from an edited one and the written map: written values replace the
    // old ones and deleted fields go.
    static ActeurImmobilier merged(const ActeurImmobilier& before, const docdb::Map& written);

    bool saving() const { return saving_; }
    // Checks, writes, and answers the actor saved; a refusal or failure answers why, nothing
    // written by this save after it.
    QCoro::Task<Outcome> save();

signals:
    void savingChanged(bool saving);

private:
    void setSaving(bool on);

    ImmoSources s_;
    Boutique shop_;
    std::optional<ActeurImmobilier> acteur_;
    std::optional<TypeActeur> typeVerrouille_;
    TypeActeur type_ = TypeActeur::locataire;
    QString prenom_, nom_, telephone_, email_, adresse_, numero_;
    std::optional<QString> piece_;
    bool saving_ = false;
};
