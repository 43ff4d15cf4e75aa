/*
 * Presents one product's name, price and stock above a list of action tiles, and runs the handler
 * that matches the chosen tile. The constructor lays out the sheet, opens it and starts the
 * entrance animation. Tile clicks and tap() both go through run(), which closes the sheet before
 * calling the handler. The product and shop are read only during construction, so later changes to
 * them don't show.
 */
#include "categories/ui/produit_quick_actions_sheet.h"

#include "categories/ui/categorie_actions_sheet.h"
#include "ui/bottom_sheet.h"
#include "ui/entrance_animation.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Q = ProduitQuickActions;

ProduitQuickActionsSheet* ProduitQuickActionsSheet::open(const Produit& p, const Boutique& shop, Handlers handlers,
                                                         platform::Clock& clock, QWidget* host) {
    return new ProduitQuickActionsSheet(p, shop, std::move(handlers), clock, host);
}

ProduitQuickActionsSheet::ProduitQuickActionsSheet(const Produit& p, const Boutique& shop, Handlers handlers,
                                                   platform::Clock& clock, QWidget* host)
    : handlers_(std::move(handlers)) {
    sheet_ = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet_->setObjectName(QStringLiteral("produitQuickActionsSheet"));
    // The sheet owns this object, so the lambdas below that capture this must not be used after
    // the sheet is deleted.
    setParent(sheet_);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 24);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("tune"), QStringLiteral("Choisissez une action pour ce produit"),
                                         QStringLiteral("Options supplémentaires"), [this] { sheet_->close(); }));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 0, 16, 0);
    bl->setSpacing(10);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("quickActionsProduct"));
    Theme::setLook(card, "well");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(14, 12, 14, 12);
    cl->setSpacing(4);
    auto* name = new QLabel(p.nom);
    name->setObjectName(QStringLiteral("productName"));
    name->setWordWrap(true);
    Theme::setText(name, 16, 800, Theme::Tone::ink);
    // Limits a wrapped name to about two lines: with a line spacing of 20 the maximum is 44
    // pixels, and anything longer is cut off.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    auto* price = new QLabel(Q::priceLine(p, shop));
    price->setObjectName(QStringLiteral("productPrice"));
    Theme::setText(price, 14, 700, Theme::Tone::brand);
    auto* stock = new QLabel(Q::stockLine(p));
    Theme::setText(stock, 13, 500, Theme::Tone::slate);
    cl->addWidget(name);
    cl->addWidget(price);
    cl->addWidget(stock);
    bl->addWidget(card);
    for (const Q::Item& item : Q::items(p)) {
        // Captured by value because item refers into a list that lasts only for this loop, while
        // the click comes later.
        const Q::Kind kind = item.kind;
        bl->addWidget(categorieActionTile(item.icon, item.tint, item.title, item.subtitle, [this, kind] { run(kind); },
                                          QStringLiteral("quickAction%1").arg(int(kind))));
    }
    l->addWidget(body);
    sheet_->panelLayout()->addWidget(content);
    sheet_->open();
    EntranceAnimation::play(clock, content, l, EntranceAnimation::Timing{300, 300, 0.3});
}

void ProduitQuickActionsSheet::tap(Q::Kind kind) { run(kind); }

void ProduitQuickActionsSheet::run(Q::Kind kind) {
    // The handlers outlive the sheet, which is gone once closed.
    const Handlers h = handlers_;
    if (sheet_) sheet_->close();
    // Binds to the local copy, not to the member, so it stays valid after the close. Any kind
    // other than the three tested falls through to selectImage.
    const std::function<void()>& action = kind == Q::Kind::edit               ? h.edit
                                          : kind == Q::Kind::removeBackground ? h.removeBackground
                                          : kind == Q::Kind::applyImage       ? h.applyImage
                                                                              : h.selectImage;
    // A handler left empty is skipped, though the sheet has closed all the same.
    if (action) action();
}
