#pragma once

#include <QList>
#include <QString>

// The four legal texts of a storefront: the form field that edits each, its label's key and
// the settings key it is stored under.
namespace StorefrontLegalFields {

inline const QString mentionsLegales = QStringLiteral("site_web_mentions_legales");
inline const QString cgv = QStringLiteral("site_web_cgv");
inline const QString politiqueConfidentialite = QStringLiteral("site_web_politique_confidentialite");
inline const QString politiqueRetours = QStringLiteral("site_web_politique_retours");

struct Field {
    QString name;
    QString labelKey;
    QString storedKey;
};

const QList<Field>& all();

}  // namespace StorefrontLegalFields
