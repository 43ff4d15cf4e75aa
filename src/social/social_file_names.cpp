/*
 * Builds file names by passing a shop or product name through one character filter and adding a
 * fixed prefix and extension.
 */
#include "social/social_file_names.h"

namespace SocialFileNames {

// Each UTF-16 unit gives exactly one output character, so the length is kept: "Café Bio" becomes
// "Caf__Bio".
QString safePart(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        out += keep ? c : QLatin1Char('_');
    }
    return out;
}

QString qrImage(const QString& boutiqueNom) {
    // A blank name is replaced before filtering, since its spaces would otherwise turn into
    // underscores.
    const QString base = boutiqueNom.trimmed().isEmpty() ? QStringLiteral("boutique") : boutiqueNom;
    return QStringLiteral("qr-") + safePart(base).toLower() + QStringLiteral(".png");
}

QString catalogue(const QString& boutiqueNom) { return QStringLiteral("catalogue-") + safePart(boutiqueNom) + QStringLiteral(".pdf"); }

QString productCard(const QString& produitNom) { return QStringLiteral("dorvik-") + safePart(produitNom) + QStringLiteral(".pdf"); }

}  // namespace SocialFileNames
