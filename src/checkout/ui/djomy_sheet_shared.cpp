/*
 * Builds the widgets that the phone sheet and the wait sheet have in common. Each builder creates
 * a container under the given parent, fills it and returns it for the caller to place in a layout,
 * keeping no state between calls. The summary card passes the method's picture through a helper
 * that clips it to a rounded square.
 */
#include "checkout/ui/djomy_sheet_shared.h"

#include "checkout/ui/payment_method_pictures.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The method's picture in a square with rounded corners.
QPixmap rounded(const QPixmap& source, int px) {
    // Twice the pixels with a device ratio of 2: for px = 44 the pixmap is 88 by 88 real pixels,
    // while the painter still works in 44 by 44 units, which keeps it sharp on dense screens.
    QPixmap out(px * 2, px * 2);
    out.setDevicePixelRatio(2);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, px, px), 10, 10);
    p.setClipPath(clip);
    // The pale square shows through transparent parts of the picture and stands alone when the
    // pixmap is null.
    p.fillRect(QRectF(0, 0, px, px), Theme::paleField);
    if (!source.isNull()) p.drawPixmap(QRect(0, 0, px, px), source);
    return out;
}
}  // namespace

namespace DjomySheetShared {

QWidget* dragHandle(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 10, 0, 4);
    auto* bar = new QWidget(holder);
    bar->setObjectName(QStringLiteral("djomyHandle"));
    bar->setFixedSize(40, 4);
    Theme::setLook(bar, "greyHandle");
    // Equal stretches on both sides keep the fixed 40 px bar centred at any sheet width.
    l->addStretch(1);
    l->addWidget(bar);
    l->addStretch(1);
    return holder;
}

QWidget* djomyBadge(QWidget* parent) {
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("djomyBadge"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto* logo = new QLabel(badge);
    logo->setPixmap(PaymentMethodPictures::picture(QStringLiteral("assets/images/payment/djomy.png"), 20));
    row->addWidget(logo);
    row->addWidget(HeadingKit::label(::tr(QStringLiteral("djomy_payment_powered_by")), CheckoutUiTheme::subtitle(12), badge));
    row->addStretch(1);
    return badge;
}

QWidget* summaryCard(qint64 amount, const QString& devise, const QString& image, const QString& nom,
                     const QString& phone, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("djomySummary"));
    Theme::setLook(card, "panel");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* picture = new QLabel(card);
    picture->setFixedSize(44, 44);
    picture->setPixmap(rounded(PaymentMethodPictures::picture(image, 44), 44));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(HeadingKit::label(nom, CheckoutUiTheme::title(15), card));
    // The whole amount is passed as decimal text, 15000 as "15000", so no floating-point
    // conversion takes place here before formatting.
    auto* value = HeadingKit::label(Money::moneyFormat(docdb::Value(QString::number(amount)), devise),
                                  {Theme::font(20, 800), Theme::brand, 0}, card);
    value->setObjectName(QStringLiteral("djomyAmount"));
    col->addWidget(value);
    // The phone sheet passes an empty string because the number is still being asked for; the wait
    // sheet passes the number, and the line appears.
    if (!phone.isEmpty()) {
        auto* line = HeadingKit::label(::tr(QStringLiteral("djomy_withdrawal_phone")) + QStringLiteral(": ") + phone,
                                     CheckoutUiTheme::subtitle(13), card);
        line->setObjectName(QStringLiteral("djomyPhoneLine"));
        col->addWidget(line);
    }
    row->addLayout(col, 1);
    return card;
}

}  // namespace DjomySheetShared
