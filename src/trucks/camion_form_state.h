#pragma once

#include "docdb/value.h"
#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_service.h"
#include "trucks/camion_statut.h"
#include "trucks/truck_sources.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// The two-step truck form without widgets: the identity (plate, make, model, year), then the
// status, driver and notes. Its fields hold their texts under the stored keys, a field that
// never received a value holding none; the plate and the make are required. Saving builds the
// truck's map (the plate trimmed and upper-cased, no year when it is not a whole number) and
// creates or updates the truck through the service; a second save after the first does nothing.
class CamionFormState : public QObject {
    Q_OBJECT
public:
    enum Step { identityStep = 0, driverStep = 1 };

    CamionFormState(TruckSources sources, Boutique shop, std::optional<Camion> camion, QObject* parent = nullptr);

    bool isEdit() const { return camion_.has_value(); }
    int step() const { return step_; }

    // "immatriculation", "marque", "modele", "annee", "chauffeur_nom", "chauffeur_telephone",
    // "notes": the text typed, none for a field never given one.
    std::optional<QString> text(const QString& key) const;
    void setText(const QString& key, const QString& text);
    CamionStatut statut() const { return statut_; }
    void setStatut(CamionStatut statut);
    // The translated error under a field, empty when it passes or was not validated.
    QString error(const QString& key) const { return errors_.value(key); }

    // ---- What the view reads (keys to translate, but the counter's text).
    QString headerKey() const;
    QString stepTitleKey() const;
    QString stepCounter() const;
    QString backKey() const;
    QString nextKey() const;

    // Checks the shown step's required fields and shows their errors.
    bool validateCurrentStep();
    // A valid identity step moves on; a valid driver step saves.
    void goNext();
    // The driver step goes back with every value kept; true when the identity step closes the
    // form, writing nothing.
    bool goBack();

    // The map the save writes.
    docdb::Map buildMap() const;
    // Validates both steps (showing the first failing one) and writes; emits saved and the
    // success toast, or the error toast with the form left open.
    void save();
    bool saved() const { return savedId_.has_value(); }

signals:
    void changed();
    void busyChanged(bool busy);
    // The form closes, then the caller is answered the truck's id.
    void savedCamion(const QString& id);
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    bool validateStep(int step);

    CamionService service_;
    Boutique shop_;
    std::optional<Camion> camion_;
    int step_ = identityStep;
    CamionStatut statut_ = CamionStatut::actif;
    QHash<QString, QString> texts_;
    QHash<QString, QString> errors_;
    bool saving_ = false;
    std::optional<QString> savedId_;
};
