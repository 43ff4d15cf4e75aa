#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

class SiteWebBoutique;

namespace OffreTypes {
inline const QString physique = QStringLiteral("physique");
inline const QString digital = QStringLiteral("digital");
inline const QString service = QStringLiteral("service");
// The kinds of offer in their fixed order.
QStringList all();
}  // namespace OffreTypes

// The rules over the kinds of offer a storefront sells ("types_offre").
namespace SiteWebOffreProduits {
// The known kinds of a stored list, exact letter case, stored order, no repeats; all three when
// the value is no list or holds none.
QStringList parseList(const docdb::Value& value);
bool vendPhysique(const QStringList& kinds);
bool vendDigital(const QStringList& kinds);
bool vendPrestation(const QStringList& kinds);
bool isDigitalOnly(const QStringList& kinds);
bool isPrestationOnly(const QStringList& kinds);
// "physique", "digital", "service" in this order, those the kinds hold; all three when none.
QStringList allowedLivraisonTypes(const QStringList& typesOffre);
// Digital goods alone turn off store pick-up, delivery, cash on delivery and the gift composer;
// services alone the gift composer. Every storefront save applies it just before writing.
SiteWebBoutique applyOrderDefaults(const SiteWebBoutique& site);
}  // namespace SiteWebOffreProduits
