/*
 * Carries the order screen's opening arguments to and from a route map and derives the label and
 * first view from them. toMap() and fromMap() have to agree on the ModuleArgs names. Since
 * fromMap() turns blank texts into absent ones, an id read from a map is either missing or real
 * text, which archiveMode() relies on because it tests presence only.
 */
#include "order_management/commande_page_args.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "session/utilisateur.h"
#include "shell/shell_routes.h"

namespace {
std::optional<QString> nonEmpty(const docdb::Value& v) {
    // Trimmed before the test, so "  " counts as absent and " ab " comes back as "ab".
    const QString text = records::textForm(v).value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool flag(const docdb::Map& map, const QString& key) { return records::isExactlyTrue(map, key); }
}  // namespace

docdb::Map CommandePageArgs::toMap() const {
    docdb::Map m = ModuleArgs::forShop(boutique, fromBottom);
    m.insert(ModuleArgs::proFormat, proformat);
    m.insert(ModuleArgs::openRestaurantOrders, enCours);
    if (commandeId && !commandeId->isEmpty()) m.insert(ModuleArgs::commandeId, *commandeId);
    if (archiveId && !archiveId->isEmpty()) m.insert(ModuleArgs::archiveId, *archiveId);
    if (archiveDevise && !archiveDevise->isEmpty()) m.insert(ModuleArgs::archiveDevise, *archiveDevise);
    return m;
}

std::optional<CommandePageArgs> CommandePageArgs::fromMap(const docdb::Map& map) {
    const std::optional<Boutique> shop = ModuleArgs::shopOf(map);
    if (!shop) return std::nullopt;
    CommandePageArgs a;
    a.boutique = *shop;
    a.fromBottom = flag(map, ModuleArgs::withDrawer);
    a.proformat = flag(map, ModuleArgs::proFormat);
    a.enCours = flag(map, ModuleArgs::openRestaurantOrders);
    a.commandeId = nonEmpty(map.value(ModuleArgs::commandeId));
    a.archiveId = nonEmpty(map.value(ModuleArgs::archiveId));
    a.archiveDevise = nonEmpty(map.value(ModuleArgs::archiveDevise));
    return a;
}

QString CommandePageArgs::documentsLabel(const Boutique& shown) const {
    if (archiveMode()) return archiveDevise.value_or(shown.devise);
    return AppTranslations::tr(proformat && !enCours ? QStringLiteral("pro_formats") : QStringLiteral("orders"));
}

bool CommandePageArgs::initialTableView(const QString& viewTypeCommande) const {
    // Each branch tests for the one value that departs from its default, so an empty or unknown
    // preference gives the grid for orders in progress and the table elsewhere.
    if (enCours) return viewTypeCommande == UtilisateurDefaults::viewTable;
    return viewTypeCommande != UtilisateurDefaults::viewGrid;
}
