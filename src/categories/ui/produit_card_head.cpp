/*
 * Builds the common start of a product card, a picture beside a column that opens with the
 * product's name, and returns pointers so the caller can extend that column.
 */
#include "categories/ui/produit_card_head.h"

#include "catalogue/produit.h"
#include "catalogue/ui/produit_image_box.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The card is created without a parent, so the caller has to place it in a layout or give it an
// owner.
ProduitCardHead ProduitCardHead::make(const Produit& p, ProduitImageLoader& images, Look look) {
    ProduitCardHead head;
    head.card = new QWidget;
    Theme::setLook(head.card, "card");
    auto* l = new QHBoxLayout(head.card);
    l->setContentsMargins(look.padding, look.padding, look.padding, look.padding);
    l->setSpacing(look.padding);
    l->addWidget(new ProduitImageBox(images, Qt::KeepAspectRatioByExpanding, p.image, look.picture, look.picture), 0, Qt::AlignTop);
    head.texts = new QVBoxLayout;
    head.texts->setSpacing(look.textGap);
    head.name = new QLabel(p.nom);
    head.name->setObjectName(QStringLiteral("productName"));
    head.name->setWordWrap(true);
    Theme::setText(head.name, look.nameSize, 800, Theme::Tone::ink);
    head.texts->addWidget(head.name);
    // Stretch 1 against the picture's 0 gives the texts all the spare width.
    l->addLayout(head.texts, 1);
    return head;
}
