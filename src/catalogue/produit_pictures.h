#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/produit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace platform {
class DeploymentSettings;
}

// How a product's "image" address becomes a picture box that never shows a broken picture, and
// the replacement of a product's picture by its cut-out.
namespace ProduitPictures {

inline constexpr double kCornerRadius = 10;
inline constexpr double kDefaultReference = 80;
inline constexpr double kIconFactor = 0.45;
inline constexpr double kIconMin = 14;
inline constexpr double kIconMax = 32;

// Where pictures come from beyond the web: the file storage's own addresses, and the deployment's
// sample picture, which is no product's.
struct PictureAddresses {
    QString sampleUrl;
    platform::FileStorage* files = nullptr;
    static PictureAddresses of(const platform::DeploymentSettings& settings, platform::FileStorage* files);
};

// Yes for an http or https address, or one of the file storage's own addresses; no for an
// absent or blank text and for the deployment's sample picture address (all compared trimmed).
bool isValidProductImageUrl(const std::optional<QString>& url, const PictureAddresses& addresses);
// The placeholder's picture icon: the smaller given side (80 when none) × 0.45, within 14..32.
double placeholderIconSize(std::optional<double> height, std::optional<double> width);
// The loading box's ring: 24 when its reference side (the height, else the width, else 80) is
// at least 56, else 20.
int loadingIndicatorSize(std::optional<double> height, std::optional<double> width);
// The share of the picture received, or none (the ring spins) while the total is unknown or
// smaller than what came.
std::optional<double> loadedShare(qint64 received, qint64 total);

// Where the cut-out is written; each removal overwrites it.
QString removedBackgroundFile();

// Sends the product's picture address to the background-removal service and, on a 200 answer,
// writes the cut-out, uploads it as the product's picture and patches "image"; the file only
// once both are done. Absent at once while another removal runs, for a product without a
// picture address the service can fetch, without the service configured, and for any failure
// (the product's picture then stays as it was). Without the product right the refusal is raised
// before anything is sent.
QCoro::Task<std::optional<QString>> removeBackgroundFromImageUrl(CatalogueSources sources,
                                                                 const platform::DeploymentSettings& settings, Produit produit);

}  // namespace ProduitPictures
