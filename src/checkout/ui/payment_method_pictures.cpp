/*
 * Turns a payment method's asset name into a square pixmap, drawn from the built-in SVG of the
 * same base name: "assets/images/cash.jpg" leads to cash.svg.
 */
#include "checkout/ui/payment_method_pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE declares its symbol in the enclosing namespace: it stays outside any.
static void initCheckoutResources() { Q_INIT_RESOURCE(checkout_assets); }

namespace PaymentMethodPictures {

QPixmap picture(const QString& asset, int px) {
    // Runs once, on the first call, because the resources must be registered before the path is
    // looked up.
    static const bool loaded = (initCheckoutResources(), true);
    Q_UNUSED(loaded);
    const QString path = QStringLiteral(":/checkout/assets/images/") + QFileInfo(asset).completeBaseName() + QStringLiteral(".svg");
    if (asset.isEmpty() || !QFile::exists(path)) return {};
    QSvgRenderer svg(path);
    if (!svg.isValid()) return {};
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Sized in physical pixels: 40 at a ratio of 2 gives 80, while painting still uses coordinates
    // up to 40.
    QPixmap pm(QSize(px, px) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, px, px));
    return pm;
}

}  // namespace PaymentMethodPictures
