#pragma once

#include <QString>

// File names made from shop and product names: every character but an ASCII letter, a digit,
// "_" and "-" becomes "_", so no path separator reaches the save or share step.
namespace SocialFileNames {
QString safePart(const QString& name);
// "qr-" + the shop name (else "boutique") made safe and lower-cased + ".png".
QString qrImage(const QString& boutiqueNom);
QString catalogue(const QString& boutiqueNom);  // "catalogue-<name>.pdf"
QString productCard(const QString& produitNom);  // "dorvik-<name>.pdf"
}  // namespace SocialFileNames
