/*
 * Declares the currency archives to the program: who may write the archive documents and their
 * four row subcollections, and which indexes they use. The rows share one pattern of path and
 * rights, built by a local function, and differ by the fields that a further right opens.
 */
#include "currency_archive/currency_archive_module.h"

#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_archive_indexes.h"

Module currencyArchiveModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace K = CurrencyArchiveKeys;
    const Writers none = Writers::noDevice();
    const Writers editor{A::ajouterModifierPointDeVente};
    // The star stands in for the archive's id, so one declaration covers the rows of every
    // archive.
    const QString rows = K::collection + QStringLiteral("/*/");
    // Rows name no shop field, unlike the archives, and take the parent's scope instead.
    const auto archiveRows = [&](const QString& sub, std::vector<FieldWriters> fields) {
        return ModuleCollection{.access = {.path = rows + sub, .scope = S::Parent}, .rights = WriteRights{editor, editor, none, fields}};
    };
    return Module{
        .name = QStringLiteral("currency_archive"),
        .indexes = currencyArchiveIndexes(),
        .collections =
            {
                // Archived by the shop's editor as he changes the currency; never deleted.
                {.access = {.path = K::collection, .scope = S::Boutique, .field = K::boutiqueId},
                 .rights = WriteRights{editor, editor, none, {}}},
                // An archived order's credit is still paid, with the live payment's right.
                archiveRows(K::ventesCredit,
                            {FieldWriters{{K::credit, K::montantPayer, K::montantTotal, K::snapshot}, {A::effectuerDesPaiements}}}),
                archiveRows(K::clientsCredit, {}),
                archiveRows(K::depenses, {}),
                archiveRows(K::caisses, {}),
            },
        .storage = {},
    };
}
