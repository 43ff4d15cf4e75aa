#include "session/session_indexes.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/boutique_public_keys.h"
#include "session/domaine_vitrine_keys.h"
#include "session/entreprise_keys.h"
#include "session/utilisateur_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;
namespace UK = UtilisateurKeys;
namespace BPK = BoutiquePublicKeys;
namespace DVK = DomaineVitrineKeys;

}  // namespace

const docdb::IndexTable& sessionIndexes() {
    static const QString siteWebSlug = BoutiqueKeys::siteWeb + QStringLiteral(".slug");
    static const docdb::IndexTable table{
        {
            // A shop's users, and its waiters; the shared server holds every query to the
            // caller's enterprise.
            {UK::collection, {UK::boutiqueId, UK::role, records::entrepriseIdPath}},
            // The outside storefront's documents: an enterprise's published shops, a slug's
            // owner, a shop's or an enterprise's custom-domain mappings.
            {BPK::collection, {BPK::entrepriseId, BPK::actif, BPK::slug}},
            {DVK::collection, {DVK::boutiqueId, DVK::entrepriseId}},
        },
        {
            // A shop's users by search term.
            {UK::collection, {{UK::boutiqueId, Mode::Ascending}, {UK::searchTerme, Mode::ArrayContains}}},
            {BPK::collection, {{BPK::entrepriseId, Mode::Ascending}, {BPK::actif, Mode::Ascending}}},
            // A slug held by a shop or an enterprise (shops and enterprises index every field:
            // a composite, never a declaration of fewer fields). The shop's check stays in its
            // enterprise.
            {BoutiqueKeys::collection, {{records::entrepriseIdPath, Mode::Ascending}, {siteWebSlug, Mode::Ascending}}},
            {EntrepriseKeys::collection, {{siteWebSlug, Mode::Ascending}}},
        },
    };
    return table;
}
