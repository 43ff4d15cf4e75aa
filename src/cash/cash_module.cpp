#include "cash/cash_module.h"

#include "cash/cash_indexes.h"
#include "cash/currency_archive_keys.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"

Module cashModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace K = CurrencyArchiveKeys;
    const Writers none = Writers::noDevice();
    const QString archiveRows = K::collection + QStringLiteral("/*/");
    return Module{
        .name = QStringLiteral("cash"),
        .indexes = cashIndexes(),
        .collections =
            {
                // A session and its transactions (one document each) are judged with the session's
                // user, state and totals: rules of their own.
                {.access = {.path = Collections::caisses, .scope = S::Boutique, .field = records::boutiqueIdPath}, .ownRule = true},
                {.access = {.path = Collections::caisses + QStringLiteral("/*/") + Collections::transactions, .scope = S::Parent},
                 .ownRule = true},
                // A currency change: archived by the shop's editor as he changes the currency; an
                // archived credit is still paid. Archives are never deleted; the rows of its credit
                // orders and of its customers are the archive's.
                {.access = {.path = K::collection, .scope = S::Boutique, .field = QStringLiteral("boutique_id")},
                 .rights = WriteRights{{A::ajouterModifierPointDeVente}, {A::ajouterModifierPointDeVente}, none, {}}},
                {.access = {.path = archiveRows + K::ventesCredit, .scope = S::Parent},
                 .rights = WriteRights{{A::ajouterModifierPointDeVente}, {A::ajouterModifierPointDeVente, A::effectuerDesPaiements},
                                       none, {}}},
                {.access = {.path = archiveRows + K::clientsCredit, .scope = S::Parent},
                 .rights = WriteRights{{A::ajouterModifierPointDeVente}, {A::ajouterModifierPointDeVente}, none, {}}},
            },
        .storage = {},
    };
}
