#pragma once

// The one place where the decode size of product thumbnails is set: long grids and lists of
// pictures stay light in memory whatever the size of the stored pictures.
namespace LowMemoryConfig {
inline constexpr int productThumbnailMemCache = 160;
}
