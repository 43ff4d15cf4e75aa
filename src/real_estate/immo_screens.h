#pragma once

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location.h"
#include "real_estate/prochaine_periode_paiement.h"
#include "session/boutique.h"

#include <QString>

#include <functional>
#include <optional>

// The real-estate screens that answer their caller, each opened through the caller's navigator
// (nav.open<Screen>(args)) and shown as the module's form sheet. No answer: closed without one.

// Records a rent or deposit payment, for the lease given or one chosen; answers true once saved.
struct ImmoPaiementFormScreen {
    struct Args {
        Boutique shop;
        std::optional<ContratLocation> contratInitial;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("immo_paiement_form");
};

// One billable period of a lease: an open one of its schedule, or a free one between two dates.
struct ImmoPeriodePickerScreen {
    struct Args {
        Boutique shop;
        ContratLocation contrat;
        QString subtitle;
        QString title;
    };
    using Result = ProchainePeriodePaiement;
    static inline const QString name = QStringLiteral("immo_periode_picker");
};

// An owner, tenant or manager, new or edited; answers the actor saved. A locked kind hides the
// kind's field (the lease form's "Nouveau client" locks it to a tenant).
struct ImmoActeurFormScreen {
    struct Args {
        Boutique shop;
        std::optional<ActeurImmobilier> acteur;
        std::optional<TypeActeur> typeVerrouille;
    };
    using Result = ActeurImmobilier;
    static inline const QString name = QStringLiteral("immo_acteur_form");
};

// A lease, new (for a property chosen or preselected) or edited; answers true once saved.
struct ImmoContratFormScreen {
    struct Args {
        Boutique shop;
        std::optional<ContratLocation> contrat;
        std::optional<BienImmobilier> bienPreselection;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("immo_contrat_form");
};

// A lease's sheet: its money, due dates, payments and documents. It answers nothing; its opener
// learns it has closed when the opening completes.
struct ImmoContratSheetScreen {
    struct Args {
        Boutique shop;
        ContratLocation contrat;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("immo_contrat_sheet");
};

// A stand-alone property or, with its building, a unit, new or edited; answers true once saved.
struct ImmoBienFormScreen {
    struct Args {
        Boutique shop;
        std::optional<BienImmobilier> bien;
        std::optional<BienImmobilier> immeuble;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("immo_bien_form");
};

// A property's sheet (a unit's, with its building). onChanged runs after each change made from
// it; it answers nothing.
struct ImmoBienSheetScreen {
    struct Args {
        Boutique shop;
        BienImmobilier bien;
        std::optional<BienImmobilier> immeuble;
        std::function<void()> onChanged = {};
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("immo_bien_sheet");
};

// A building, new or edited; answers the building saved, with its id and reference.
struct ImmoImmeubleFormScreen {
    struct Args {
        Boutique shop;
        std::optional<BienImmobilier> immeuble;
    };
    using Result = BienImmobilier;
    static inline const QString name = QStringLiteral("immo_immeuble_form");
};

// The shop's invoice signatory, stamp and footer; answers the shop as saved.
struct ImmoFactureSettingsScreen {
    struct Args {
        Boutique shop;
    };
    using Result = Boutique;
    static inline const QString name = QStringLiteral("immo_facture_settings");
};
