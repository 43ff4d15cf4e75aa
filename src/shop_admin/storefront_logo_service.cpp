#include "shop_admin/storefront_logo_service.h"

#include "pdf/pdf_image_bytes.h"
#include "pdf/pdf_inline_image.h"

namespace StorefrontLogoService {
bool isHttpUrl(const QString& text) { return PdfImageBytes::isHttpUrl(text); }
std::optional<QByteArray> decodeLogoBytes(const QString& text) { return PdfImageBytes::decodeInlineImage(text); }
}  // namespace StorefrontLogoService
