/*
 * Builds the read-only detail of one inventory count: a header card with the note, the total
 * variance and optional buttons, above a scrolling column of line cards. The constructor does all
 * the work once and calls entry() for each line; the view does not follow later changes to the
 * record. The header and the lines share devise_ for their amounts and ecartTone() for their
 * colours, so a loss or a gain looks the same in both.
 */
#include "stock_control/ui/inventaire_detail_view.h"

#include "catalogue/produit_keys.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "ledger/stock_write.h"
#include "stock/inventaire_keys.h"
#include "stock_control/inventaire_presentation.h"
#include "ui/entrance_animation.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel* idvLabel(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // QLabel otherwise guesses the format, and a note or product name containing tags would be
    // drawn as rich text instead of as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(Theme::font(size, weight));
    Theme::setTone(l, tone);
    return l;
}

// The name becomes the button's object name, by which it can be found in the widget tree.
QToolButton* idvIcon(const QString& icon, const QColor& color, const QString& tooltip, const char* name, std::function<void()> onTap,
                     QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(Icons::icon(icon, color, 22));
    // Matches the size the icon is requested at, so it is not scaled; change both together.
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // The button is the connection's context and the lambda owns onTap, so the callback lives
    // exactly as long as the button can be clicked.
    QObject::connect(b, &QToolButton::clicked, b, [onTap = std::move(onTap)] { guardedTap(onTap); });
    return b;
}
}  // namespace

Theme::Tone InventaireDetailView::ecartTone(const InventairePresentation::Ecart& e) {
    // The sign of the quantity decides, not the amount: -3 gives the error tone, 2 the success
    // tone and 0 the muted one.
    return e.quantite < 0 ? Theme::Tone::error : e.quantite > 0 ? Theme::Tone::success : Theme::Tone::muted;
}

InventaireDetailView::InventaireDetailView(const Inventaire& inventaire, Actions actions, platform::Clock& clock, ProduitImageLoader* images,
                                           QWidget* parent)
    : QWidget(parent), images_(images) {
    setObjectName(QStringLiteral("inventaireDetail"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);

    auto* head = new Card(this);
    head->setObjectName(QStringLiteral("inventaireDetailHeader"));
    auto* hl = new QHBoxLayout(head);
    // The shadow's margins are added to the inner ones, as the card's layout has to leave room for
    // the shadow too.
    hl->setContentsMargins(Card::shadowMargins() + QMargins(14, 8, 8, 8));
    auto* headTexts = new QVBoxLayout;
    headTexts->setSpacing(2);
    QLabel* note = idvLabel(InventairePresentation::detailNote(inventaire), 14, 600, Theme::Tone::ink, head);
    note->setObjectName(QStringLiteral("inventaireDetailNote"));
    headTexts->addWidget(note);
    // Must be set before the loop over the lines, because entry() reads it for each line's
    // variance.
    devise_ = InventairePresentation::devise(inventaire);
    const InventairePresentation::Ecart total = InventairePresentation::ecartTotal(inventaire);
    QLabel* totalLabel = idvLabel(InventairePresentation::ecartLine(AppTranslations::tr(QStringLiteral("inventaire_ecart_total")), total, devise_),
                                  13, 700, ecartTone(total), head);
    totalLabel->setObjectName(QStringLiteral("inventaireDetailEcartTotal"));
    headTexts->addWidget(totalLabel);
    hl->addLayout(headTexts, 1);
    // An empty callback means the action is not offered, so its button is not built at all; the
    // same goes for remove below.
    if (actions.print)
        hl->addWidget(idvIcon(QStringLiteral("print"), Theme::info, AppTranslations::tr(QStringLiteral("print")), "inventaireDetailPrint",
                              actions.print, head));
    if (actions.remove)
        hl->addWidget(idvIcon(QStringLiteral("delete"), Theme::errorRed, AppTranslations::tr(QStringLiteral("delete")), "inventaireDetailDelete",
                              actions.remove, head));
    root->addWidget(head);

    // Created without a parent: the scroll area takes ownership in setWidget().
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inventaireDetailLines"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(6);
    // Entries that are not maps are passed over, so there may be fewer cards than entries in
    // lignes.
    for (const docdb::Value& v : inventaire.lignes)
        if (v.isMap()) bl->addWidget(entry(v.toMap()));
    // The stretch takes up the spare height, so a few lines stay at the top instead of spreading
    // out.
    bl->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("inventaireDetailScroll"));
    // The body follows the viewport's width, which lets the wrapping labels break their text; with
    // the horizontal bar off, they could not be scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Called once the body has its layout, which QScrollArea requires for the content to show.
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
    // Started last, when the body's layout already holds all the line cards.
    EntranceAnimation::play(clock, body, bl, EntranceAnimation::Timing{800, 800, 0.15});
}

QWidget* InventaireDetailView::entry(const docdb::Map& ligne) {
    const docdb::Map produit = ligne.value(InventaireKeys::produit).toMap();
    // No parent is given because adding the card to the body's layout gives it one.
    auto* card = new Card;
    card->setObjectName(QStringLiteral("inventaireDetailLine"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::shadowMargins() + QMargins(12, 8, 12, 8));
    row->setSpacing(12);
    // A missing image and one made only of spaces both end up empty here, and so reach the image
    // box as nullopt rather than as a blank address.
    const QString image = records::textForm(produit.value(ProduitKeys::image)).value_or(QString()).trimmed();
    // Without a loader the line shows a fixed icon in the same place, so images may be null.
    if (images_)
        row->addWidget(new ProduitImageBox(*images_, Qt::KeepAspectRatioByExpanding, image.isEmpty() ? std::nullopt : std::optional(image), 48, 48, card),
                       0, Qt::AlignTop);
    else
        row->addWidget(Icons::label(QStringLiteral("inventory_2"), Theme::brand, 32, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString nom = records::textForm(produit.value(ProduitKeys::nom)).value_or(QString());
    texts->addWidget(idvLabel(T("product") + QStringLiteral(": ") + nom, 14, 700, Theme::Tone::ink, card));
    // parseQty is applied to both stocks, so they are printed as whole numbers whatever form the
    // record stores them in.
    texts->addWidget(idvLabel(T("inventory_stock_before") + QStringLiteral(": ") + QString::number(StockWrite::parseQty(ligne.value(InventaireKeys::ancienStock))),
                              13, 500, Theme::Tone::muted, card));
    texts->addWidget(idvLabel(T("inventory_new_stock") + QStringLiteral(": ") + QString::number(StockWrite::parseQty(ligne.value(InventaireKeys::nouveauStock))),
                              13, 600, Theme::Tone::success, card));
    // Worked out from this line alone, while the header's total comes from ecartTotal() over the
    // whole inventory.
    const InventairePresentation::Ecart e = InventairePresentation::ecart(ligne);
    QLabel* ecart = idvLabel(InventairePresentation::ecartLine(AppTranslations::tr(QStringLiteral("inventaire_ecart")), e, devise_), 13, 600,
                             ecartTone(e), card);
    ecart->setObjectName(QStringLiteral("inventaireDetailEcart"));
    texts->addWidget(ecart);
    row->addLayout(texts, 1);
    return card;
}
