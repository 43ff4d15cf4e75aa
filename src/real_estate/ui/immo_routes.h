#pragma once

#include "real_estate/bien_immobilier.h"
#include "real_estate/filtre_biens_type.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QString>

// The real-estate pages of a shop, each pushed with its arguments (nav.pushPage(args)).

// The properties page: buildings and stand-alone premises, first filtered as asked.
struct ImmoBiensPageArgs {
    Boutique shop;
    FiltreBiensType filtre = FiltreBiensType::tous;
    static inline const QString route = QStringLiteral("immo_biens");
};

// A building's page with its units; ajouterAppartement opens the new-unit form at once.
struct ImmoImmeublePageArgs {
    Boutique shop;
    BienImmobilier immeuble;
    bool ajouterAppartement = false;
    static inline const QString route = QStringLiteral("immo_immeuble");
};

// Owners, tenants and managers.
struct ImmoActeursPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("immo_acteurs");
};

// The shop's leases by status.
struct ImmoContratsPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("immo_contrats");
};

// Every due date and payment of the shop.
struct ImmoTransactionsPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("immo_transactions");
};

// A month of due dates, day by day.
struct ImmoCalendrierPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("immo_calendrier");
};

// The module's alerts, with the SMS reminders of late payments.
struct ImmoAlertesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("immo_alertes");
};

// The real-estate screens: the drawer's entry (the module's dashboard of the chosen shop), its
// pages and the screens that answer their caller.
void registerRealEstateRoutes(ImmoUiSources sources);
