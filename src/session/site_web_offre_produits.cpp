/*
 * Reads the kinds of offer a storefront sells and derives from them what it may deliver and which
 * order settings must be off. parseList and allowedLivraisonTypes both turn an empty result into
 * the full list, so a storefront does not end up selling nothing. The "only" tests build on the
 * three vend checks, and applyOrderDefaults builds on those tests.
 */
#include "session/site_web_offre_produits.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique.h"

QStringList OffreTypes::all() { return {physique, digital, service}; }

QStringList SiteWebOffreProduits::parseList(const docdb::Value& value) {
    QStringList out;
    if (value.isArray()) {
        const QStringList known = OffreTypes::all();
        for (const docdb::Value& e : value.toArray()) {
            const QString t = records::textForm(e).value_or(QString()).trimmed();
            // Stored "service", " digital ", "service", "Physique" gives "service", "digital": the
            // repeat is dropped and the capital letter makes the last one unknown.
            if (known.contains(t) && !out.contains(t)) out.append(t);
        }
    }
    return out.isEmpty() ? OffreTypes::all() : out;
}

bool SiteWebOffreProduits::vendPhysique(const QStringList& kinds) { return kinds.contains(OffreTypes::physique); }
bool SiteWebOffreProduits::vendDigital(const QStringList& kinds) { return kinds.contains(OffreTypes::digital); }
bool SiteWebOffreProduits::vendPrestation(const QStringList& kinds) { return kinds.contains(OffreTypes::service); }

// Unknown kinds are ignored here, and an empty list is not digital only.
bool SiteWebOffreProduits::isDigitalOnly(const QStringList& kinds) {
    return vendDigital(kinds) && !vendPhysique(kinds) && !vendPrestation(kinds);
}

bool SiteWebOffreProduits::isPrestationOnly(const QStringList& kinds) {
    return vendPrestation(kinds) && !vendPhysique(kinds) && !vendDigital(kinds);
}

QStringList SiteWebOffreProduits::allowedLivraisonTypes(const QStringList& typesOffre) {
    QStringList out;
    // Walking the fixed list sets the order and drops unknown kinds: "service", "physique" comes
    // out as "physique", "service".
    for (const QString& t : OffreTypes::all())
        if (typesOffre.contains(t)) out.append(t);
    return out.isEmpty() ? OffreTypes::all() : out;
}

// Settings are only ever switched off, so a mixed offer comes back unchanged and going back to one
// does not restore them. The two branches exclude each other.
SiteWebBoutique SiteWebOffreProduits::applyOrderDefaults(const SiteWebBoutique& site) {
    SiteWebBoutique out = site;
    if (isDigitalOnly(site.typesOffre)) {
        out.retraitMagasinActif = false;
        out.livraisonActif = false;
        out.paiementLivraisonActif = false;
        out.composerCadeauActif = false;
    } else if (isPrestationOnly(site.typesOffre)) {
        out.composerCadeauActif = false;
    }
    return out;
}
