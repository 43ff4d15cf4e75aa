#pragma once

#include <QString>

// The order trash, reached by route name with the shop (its embedded map) and the kind.
namespace OrderTrashRoutes {
inline const QString commandeCorbeille = QStringLiteral("commande_corbeille");
inline const QString boutique = QStringLiteral("boutique");
inline const QString proFormat = QStringLiteral("pro_format");
}  // namespace OrderTrashRoutes

struct CashDevice;
class ToastCenter;
class ProduitImageLoader;
class ToastCenter;

// images: the order lines' pictures.
void registerOrderTrashRoutes(CashDevice device, ProduitImageLoader& images, ToastCenter& toasts);
