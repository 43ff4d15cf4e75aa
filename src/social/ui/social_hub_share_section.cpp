/*
 * Stacks the bio link, the content templates and up to two product lists in one column. The
 * product lists share one builder, which pairs a model with a card delegate and turns clicks into
 * onProduct_ calls. Everything is read from the page state during construction; nothing here
 * listens for later changes to it.
 */
#include "social/ui/social_hub_share_section.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "social/social_hub_product_list_model.h"
#include "social/ui/social_bio_link_section.h"
#include "social/ui/social_content_templates_section.h"
#include "social/ui/social_hub_product_delegate.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {
QLabel* socialHubShareHeader(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    Theme::setText(label, Theme::tokens().type.large, 700, Theme::Tone::ink);
    return label;
}
}  // namespace

SocialHubShareSection::SocialHubShareSection(const SocialUiSources& sources, const PresenceEnLignePageState& state,
                                             std::function<void(const Produit&)> onProduct, QWidget* parent)
    : QWidget(parent), onProduct_(std::move(onProduct)) {
    setObjectName(QStringLiteral("socialHubShare"));
    const auto& sp = Theme::tokens().spacing;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(sp.l);
    const Boutique& shop = state.shop();
    col->addWidget(new SocialBioLinkSection(sources, shop, this));
    col->addWidget(new SocialContentTemplatesSection(sources, shop, state.publishedProducts(), state.promotions(), this));
    // An empty group gets neither header nor list, and its pointer stays null, so callers of
    // unsharedList() and publishedList() must check for that.
    if (!state.unsharedProducts().empty()) {
        col->addSpacing(sp.s);
        col->addWidget(socialHubShareHeader(
            trParams(trKey("social_unshared_products_title"), {{QStringLiteral("count"), QString::number(state.unsharedProducts().size())}}),
            QStringLiteral("socialHubUnsharedTitle"), this));
        unshared_ = productList(QStringLiteral("socialHubUnsharedList"), state.unsharedProducts(), shop, sources.images);
        col->addWidget(unshared_);
    }
    if (!state.publishedProducts().empty()) {
        col->addSpacing(sp.s);
        col->addWidget(socialHubShareHeader(AppTranslations::tr(trKey("social_published_products_title")),
                                            QStringLiteral("socialHubPublishedTitle"), this));
        published_ = productList(QStringLiteral("socialHubPublishedList"), state.publishedProducts(), shop, sources.images);
        col->addWidget(published_);
    }
}

// Builds a list that never scrolls by itself: its fixed height is the product count times the row
// height, plus 2 pixels. That height is computed once, so changing the model's rows later also
// means setting it again.
QListView* SocialHubShareSection::productList(const QString& name, const std::vector<Produit>& products, const Boutique& shop,
                                              ProduitImageLoader& images) {
    auto* list = new QListView(this);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    // Lets the view measure a single row and reuse the size, which holds only while all cards have
    // the same height.
    list->setUniformItemSizes(true);
    list->viewport()->setAutoFillBackground(false);
    list->setAttribute(Qt::WA_TranslucentBackground);
    // setModel() does not take ownership, so the list is made the model's parent and deletes it.
    auto* model = new SocialHubProductListModel(list);
    model->setProducts(shop, products);
    list->setModel(model);
    // setItemDelegate() leaves ownership with the caller too, hence the list as parent here.
    auto* delegate = new SocialHubProductDelegate(images, list);
    list->setItemDelegate(delegate);
    // The page scrolls, not the list: it is as tall as its rows.
    list->setFixedHeight(int(products.size()) * CardDelegate::rowHeight() + 2);
    // The captured model is a child of the list that sends the signal, so it is there whenever a
    // click arrives. onProduct_ may be empty, in which case clicks do nothing.
    connect(list, &QListView::clicked, this, [this, model](const QModelIndex& index) {
        if (index.isValid() && onProduct_) onProduct_(model->product(index.row()));
    });
    return list;
}

// Accepts a null list, as left by an empty group, and returns null for it.
SocialHubProductDelegate* SocialHubShareSection::delegateOf(QListView* list) const {
    return list ? qobject_cast<SocialHubProductDelegate*>(list->itemDelegate()) : nullptr;
}
