#pragma once

#include "docdb/value.h"

#include <QString>

// One product the go-live wizard offers for publication: plain values read from its document,
// the document's data kept so that the product can be rebuilt for its update.
struct MiseEnLigneWizardProduct {
    QString id;
    QString nom;
    qint64 prixVente = 0;
    QString image;
    docdb::Map data;
    bool publieEnLigne = false;

    // A picture of its own: an address that is not blank and not the placeholder "default.jpg".
    bool hasPhoto() const;
    // Throws records::RecordError when the document is not a readable product.
    static MiseEnLigneWizardProduct fromDoc(const QString& id, const docdb::Map& data);
};
