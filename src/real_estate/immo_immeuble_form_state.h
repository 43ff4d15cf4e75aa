#pragma once

#include "real_estate/acteur_immobilier.h"

#include "foundation/app_translations.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

// The building form without its widgets: the shop's owners read once (with their error and a
// retry), the fields' first values and checks, and the building written and answered.
class ImmoImmeubleFormState : public QObject {
    Q_OBJECT
public:
    enum class Owners { loading, ready, failed };

    // What the fields hold when saved.
    struct Values {
        QString nom;
        QString description;
        QString adresse;
        QString ville;
        QString quartier;
        QString nombreEtages;
        QString proprietaireId;  // empty: none chosen
    };
    struct OwnerEntry {
        QString id;
        QString nom;
    };

    ImmoImmeubleFormState(ImmoSources sources, Boutique shop, std::optional<BienImmobilier> immeuble, QObject* parent = nullptr);
    ~ImmoImmeubleFormState() override;

    bool isEdit() const { return immeuble_.has_value(); }
    const Boutique& shop() const { return shop_; }
    QString title() const;
    static QString subtitle() { return T("immo_building_subtitle"); }

    // ---- The owners: read once as the form opens, again on retry.
    Owners ownersStatus() const { return status_; }
    QString ownersError() const { return ownersError_; }
    const std::vector<ActeurImmobilier>& owners() const { return owners_; }
    void retryOwners();
    // The field shows only once the shop has an owner.
    bool showsOwnerField() const { return status_ == Owners::ready && !owners_.empty(); }
    // The shop's owners in their order; an edited building's recorded owner no longer among them
    // comes first under its stored name, so that it is seen and kept.
    std::vector<OwnerEntry> ownerEntries() const;

    // ---- The fields' first values and checks (the first failure, in the user's language).
    Values initialValues() const;
    static QString checkRequired(const QString& text);
    static QString checkFloors(const QString& text);
    // Every check passes.
    static bool valid(const Values& v);

    // The map written for these values. Throws when a chosen owner is unknown.
    docdb::Map document(const Values& v) const;
    // Writes the building and answers it with its id (and, created, its reference); throws what
    // refused it (the reference's counter offline, the right, the reading back).
    QCoro::Task<BienImmobilier> save(Values v);

    static QString messageOf(const std::exception_ptr& error);

signals:
    void ownersChanged();

private:
    void loadOwners();

    ImmoSources sources_;
    Boutique shop_;
    std::optional<BienImmobilier> immeuble_;
    Owners status_ = Owners::loading;
    QString ownersError_;
    std::vector<ActeurImmobilier> owners_;
    std::shared_ptr<int> reading_;  // the current read's token: a stale or orphaned answer is dropped
};
