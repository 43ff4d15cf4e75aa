#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the shop wizard writes, from its form, its kinds of offer and its picked logo.
namespace BoutiqueWizardValues {

inline constexpr int kLogoMaxSide = 512;
// A new storefront's accent colour: stored data the storefront shows, not one of the till's looks.
inline const QString kSiteWebCouleurDefaut = QStringLiteral("#006633");

// The 23 business types, with a stored label outside them first so that it stays selectable.
QStringList businessTypes(const std::optional<QString>& stored);
// A new shop's storefront settings over the kinds of offer.
docdb::Map newSiteWeb(const QStringList& typesOffre);
// "9,5" → 9.5; an empty or unreadable text leaves no key, so that the stored value stays.
void applyGpsFields(docdb::Map& values);
// A picked logo as Base64 of a PNG of at most 512 px; none for bytes that are no picture.
std::optional<QString> logoText(const QByteArray& picked);

struct Built {
    std::optional<docdb::Map> values;  // none: the logo could not be read
};
// The shop document's fields: texts, "delais" whole, "caisse", the GPS numbers, "site_web"
// (the edited shop's own with the kinds of offer replaced, for SiteWebPersist to merge over the
// stored one), "logo" only when one was picked.
Built build(const QVariantMap& form, const QStringList& typesOffre, const std::optional<QByteArray>& pickedLogo,
            const std::optional<Boutique>& edited);

}  // namespace BoutiqueWizardValues
