#pragma once

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A property's sheet without its widgets: what its header, figures, characteristics and tenant
// area show, the shop's tenants read once for the tenant drop-down, and the tenant's choice.
class ImmoBienSheetState : public QObject {
    Q_OBJECT
public:
    // What a figure or a cell is tinted with; the status follows the property's.
    enum class Accent { brand, blue, amber, statut, none };
    struct Figure {
        QString label;
        QString value;
        QString icon;
        Accent accent;
    };
    struct InfoItem {
        QString label;
        QString value;
        QString icon;
        Accent accent = Accent::none;
    };
    struct Tenant {
        QString name;
        QString initial;
        QString telephone;  // empty: none
        QString email;
    };
    enum class TenantsLoad { idle, loading, loaded, failed };
    struct Outcome {
        enum class Kind { updated, gone, failed } kind = Kind::failed;
        QString message;  // empty when the property is gone: nothing is shown
        QString title;
    };

    ImmoBienSheetState(ImmoSources sources, Boutique shop, BienImmobilier bien, std::optional<BienImmobilier> immeuble,
                       QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const BienImmobilier& bien() const { return bien_; }
    const std::optional<BienImmobilier>& immeuble() const { return immeuble_; }

    // ---- Header
    QString title() const { return bien_.libelleUnite(); }
    QString reference() const { return bien_.reference; }
    // A unit's building and floor, else the full address or the kind.
    QString detailLine() const;
    StatutBien statut() const { return bien_.statut; }
    // In the screen's language.
    QString statutLabel() const;

    // ---- Body
    QList<Figure> figures() const;
    QList<InfoItem> infoItems() const;
    // The grid's columns and its cells' width-to-height ratio for the width it has.
    static int columnsFor(int width) { return width > 400 ? 3 : 2; }
    static double cellRatio(int columns) { return columns == 3 ? 1.55 : 1.75; }
    // Trimmed; empty when blank (no section).
    QString description() const;
    // The full address of a stand-alone property; empty for a unit or without address.
    QString localisation() const;
    std::optional<Tenant> tenant() const;

    // ---- Rights
    bool canModifyBiens() const;
    bool canModifyContrats() const;

    // ---- Tenants, read once for the drop-down; a failed read can be tried again.
    QCoro::Task<void> loadLocataires();
    TenantsLoad tenantsLoad() const { return load_; }
    QString tenantsError() const { return tenantsError_; }
    bool showsTenantPicker() const { return canModifyBiens() && load_ == TenantsLoad::loaded && !locataires_.empty(); }
    static QString aucunLocataire() { return QStringLiteral("— Aucun —"); }
    // "— Aucun —" then each tenant, newest first.
    QStringList tenantChoices() const;
    // The entry of the current tenant: 0 without one, -1 when he is no longer a tenant of the shop.
    int currentTenantChoice() const;
    // Sets the tenant of the entry (0: none, the property then "Vacant") and reads the property back.
    QCoro::Task<Outcome> assignerLocataire(int choice);

signals:
    void changed();
    void tenantsChanged();

private:
    ImmoSources sources_;
    Boutique shop_;
    BienImmobilier bien_;
    std::optional<BienImmobilier> immeuble_;
    std::vector<ActeurImmobilier> locataires_;
    TenantsLoad load_ = TenantsLoad::idle;
    QString tenantsError_;
};
