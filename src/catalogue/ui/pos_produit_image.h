#pragma once

#include "catalogue/produit_image_loader.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// A product picture painted as a cached thumbnail (decoded at the low-memory size), for the
// delegates of long grids and lists: a blank address paints the grey placeholder; an address
// not decoded yet paints the loading box and asks for it once, calling onReady when it comes;
// one that failed paints the placeholder.
namespace PosProduitImage {

struct Spec {
    QString url;
    Qt::AspectRatioMode fit = Qt::KeepAspectRatio;  // KeepAspectRatio: "contain"; ByExpanding: "cover"
    double placeholderIcon = 36;
    std::optional<double> radius;
    // Painted instead of the grey placeholder and the loading box, when set (a screen's own icon).
    std::function<void(QPainter&, const QRectF&)> fallback;
};

enum class Shown { Placeholder, Loading, Picture };

Shown paint(QPainter& p, const QRectF& box, const Spec& spec, const std::function<void()>& onReady,
            ProduitImageLoader& loader);

inline const QColor placeholderFill{0xEE, 0xEE, 0xEE};
inline const QColor placeholderIconColor{0x9E, 0x9E, 0x9E};

}  // namespace PosProduitImage
