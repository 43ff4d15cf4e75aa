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

// The 23 business types, with a stored label outside them first so that it stays selectable.
QStringList businessTypes(const std::optional<QString>& stored);
// The storefront part of the wizard's write, the kinds of offer and their order defaults applied:
// the record's defaults for a new shop; for an edit, only the keys the form decides, for
// SiteWebPersist to merge over the stored map.
docdb::Map siteWebPatch(const QStringList& typesOffre, const QString& typeActivite, const std::optional<Boutique>& edited);
// "9,5" → 9.5; an empty or unreadable text leaves no key, so that the stored value stays.
void applyGpsFields(docdb::Map& values);
// A picked logo as Base64 of a PNG of at most 512 px; none for bytes that are no picture.
std::optional<QString> logoText(const QByteArray& picked);

struct Built {
    std::optional<docdb::Map> values;  // none: the logo could not be read
};
// The shop document's fields: texts, "delais" whole, "caisse", the GPS numbers, "site_web"
// (siteWebPatch), "logo" only when one was picked.
Built build(const QVariantMap& form, const QStringList& typesOffre, const std::optional<QByteArray>& pickedLogo,
            const std::optional<Boutique>& edited);

}  // namespace BoutiqueWizardValues
