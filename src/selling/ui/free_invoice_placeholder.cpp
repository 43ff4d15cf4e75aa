/*
 * Builds the free-invoice screen: a white card with an icon, a title, the shop's name when the
 * arguments carry one, and a short text, set inside a module page frame. The content tree is put
 * together first and handed to the frame with its setup, and the frame is what the caller gets.
 * Nothing is kept between calls, so each call builds a new page from its arguments.
 */
#include "selling/ui/free_invoice_placeholder.h"

#include "foundation/app_translations.h"
#include "selling/selling_routes.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace FreeInvoicePlaceholder {

QWidget* create(const docdb::Map& args, Navigator& nav) {
    const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
    auto* content = new QWidget;
    auto* card = new QWidget(content);
    card->setObjectName(QStringLiteral("freeInvoiceCard"));
    // Asks Qt to draw the style sheet's background for this bare QWidget. The id selector below
    // keeps the white, rounded look off the labels inside the card.
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#freeInvoiceCard { background: white; border-radius: 20px; }"));
    card->setMaximumWidth(560);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(28, 28, 28, 28);
    l->setSpacing(10);
    l->addWidget(Icons::label(QStringLiteral("request_quote"), Theme::brand, 44, card), 0, Qt::AlignLeft);
    auto* title = new QLabel(AppTranslations::tr(QStringLiteral("free_invoice_title")), card);
    title->setStyleSheet(Theme::sheet(QStringLiteral("color: @darkText; font-size: 24px; font-weight: 800;")));
    l->addWidget(title);
    if (shop) {
        auto* name = new QLabel(shop->nom, card);
        name->setObjectName(QStringLiteral("freeInvoiceShop"));
        // The name is data: as plain text, a name with angle brackets shows as typed instead of
        // being taken for rich text.
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(Theme::sheet(QStringLiteral("color: @slate; font-size: 16px; font-weight: 600;")));
        l->addWidget(name);
    }
    auto* soon = new QLabel(AppTranslations::tr(QStringLiteral("free_invoice_placeholder")), card);
    soon->setObjectName(QStringLiteral("freeInvoiceText"));
    soon->setWordWrap(true);
    soon->setStyleSheet(Theme::sheet(QStringLiteral("color: @slate; font-size: 15px; font-weight: 500;")));
    l->addWidget(soon);

    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 32, 24, 24);
    // The card sits at the top, centred once the page is wider than its 560 maximum; the stretch
    // below takes the spare height.
    body->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    body->addStretch(1);

    ModulePageSetup setup;
    setup.title = AppTranslations::tr(QStringLiteral("free_invoice_title"));
    setup.shop = shop;
    setup.withDrawer = args.value(SellingRoutes::argFromBottom).toBool();
    setup.bottomBar = false;
    auto* frame = new ModulePageFrame(nav, setup, content);
    frame->setProperty("route", SellingRoutes::freeInvoice);
    return frame;
}

}  // namespace FreeInvoicePlaceholder
