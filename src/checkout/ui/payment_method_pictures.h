#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the payment methods, by the asset name a method carries
// ("assets/images/cash.jpg"): the till ships its own drawings under the same base names.
namespace PaymentMethodPictures {

// A square picture of side px; a null pixmap for an asset the till has no drawing of.
QPixmap picture(const QString& asset, int px);

}  // namespace PaymentMethodPictures
