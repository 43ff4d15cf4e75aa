/*
 * Turns a product document into the plain values the wizard shows, keeping the raw data beside
 * them for the later update.
 */
#include "storefront/mise_en_ligne_wizard_product.h"

#include "catalogue/produit.h"

bool MiseEnLigneWizardProduct::hasPhoto() const {
    const QString t = image.trimmed();
    // The placeholder is found anywhere in the address, so "images/default.jpg" counts as no
    // photo.
    return !t.isEmpty() && !t.contains(QStringLiteral("default.jpg"));
}

MiseEnLigneWizardProduct MiseEnLigneWizardProduct::fromDoc(const QString& id, const docdb::Map& data) {
    const Produit p = Produit::fromJson(id, data);
    MiseEnLigneWizardProduct w;
    w.id = id;
    w.nom = p.nom;
    w.prixVente = p.prixVente;
    w.image = p.image;
    w.data = data;
    w.publieEnLigne = p.publieEnLigne;
    return w;
}
