/*
 * Puts a BoutiqueLivreursSection into a content widget with the theme's margins and hands that to
 * a ModulePageFrame, which fills the whole page. The section does the work; the page only chooses
 * how it is made and gives the frame its title and shop.
 */
#include "storefront/ui/boutique_livreurs_page.h"

#include "foundation/app_translations.h"
#include "shell/ui/module_page_frame.h"
#include "storefront/ui/boutique_livreurs_section.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QVBoxLayout>

BoutiqueLivreursPage::BoutiqueLivreursPage(CashDevice device, Boutique shop, ToastCenter& toasts, Navigator& nav,
                                           ShopSettingsService* settings, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BoutiqueLivreursPage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    const int pad = Theme::tokens().spacing.l;
    // No bottom margin, so the list can run down to the page's lower edge.
    body->setContentsMargins(pad, pad, pad, 0);
    body->setSpacing(Theme::tokens().spacing.m);
    // With a settings service the section gets a way to the tracking setting and follows saved
    // shops; without one it gets an empty callback and shows no button for it. The shop is copied,
    // not moved, because the frame's setup needs it below.
    section_ = settings ? BoutiqueLivreursSection::overSettings(std::move(device), shop, toasts, *settings, content)
                        : new BoutiqueLivreursSection(std::move(device), shop, toasts, {}, content);
    body->addWidget(section_, 1);

    ModulePageSetup setup;
    setup.title = T("public_website_livreurs_title");
    setup.shop = shop;
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
}
