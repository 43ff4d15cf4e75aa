/*
 * Assembles the cart panel: a header with the item count and a clear button, a banner while an
 * existing order is edited, the lines column and the order buttons. The controller's changed
 * signal runs refresh, which renews the count and the banner, while the lines column listens to
 * the same signal by itself. Clearing the cart and leaving the editing run as background
 * coroutines of the controller; a press on an order button goes to the callback given at
 * construction.
 */
#include "selling/ui/cart_panel.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "orders/client_keys.h"
#include "selling/selling_controller.h"
#include "selling/ui/cart_lines_column.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* rule() {
    auto* f = new QFrame;
    f->setFixedHeight(1);
    Theme::setLook(f, "divider");
    return f;
}

}  // namespace

CartPanel::CartPanel(SellingController& controller, CartLineActions& actions, Options options,
                     std::function<void(bool, bool)> onOrderPress, QWidget* parent)
    : QWidget(parent), controller_(controller), actions_(actions), options_(options), onOrderPress_(std::move(onOrderPress)) {
    setObjectName(QStringLiteral("cartPanel"));
    setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(this, "panel");
    layout_ = new QVBoxLayout(this);
    const int m = options_.wide ? 12 : 10;
    layout_->setContentsMargins(m, m, m, m);
    layout_->setSpacing(8);

    // Header.
    auto* header = new QHBoxLayout;
    auto* tile = Icons::label(QStringLiteral("shopping_cart"), Theme::brand, 22);
    tile->setFixedSize(38, 38);
    tile->setAlignment(Qt::AlignCenter);
    Theme::setLook(tile, "brandTile");
    header->addWidget(tile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(T(QStringLiteral("order")).toUpper());
    title->setFont(Theme::font(16, 800));
    Theme::setTone(title, Theme::Tone::ink);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("cartCount"));
    Theme::setLook(count_, "note");
    titles->addWidget(title);
    titles->addWidget(count_);
    header->addLayout(titles, 1);
    clear_ = new QPushButton;
    clear_->setObjectName(QStringLiteral("clearCart"));
    clear_->setIcon(Icons::icon(QStringLiteral("remove_shopping_cart"), Theme::errorRed, 22));
    clear_->setIconSize(QSize(22, 22));
    clear_->setFixedSize(38, 38);
    clear_->setToolTip(T(QStringLiteral("empty_cart")));
    clear_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(clear_, "bare");
    // The click returns at once; clearCart goes on in the background and a failure is logged under
    // the given name.
    connect(clear_, &QPushButton::clicked, this, [this] {
        runInBackground(controller_.clearCart(), logBackgroundFailure(QStringLiteral("selling.clearCart")));
    });
    header->addWidget(clear_);
    layout_->addLayout(header);

    // This rule also marks the banner's place: refresh inserts the banner right below it and hides
    // the rule when there is none. The second rule always stays, to divide the header from the
    // lines.
    bannerRule_ = rule();
    layout_->addWidget(bannerRule_);
    layout_->addWidget(rule());
    lines_ = new CartLinesColumn(controller_, actions_, options_.wide);
    // The column starts with a window size of its own, so it has to be told the real one here and
    // not only on later resizes.
    lines_->setWindowSize(options_.window);
    connect(lines_, &CartLinesColumn::commentRequested, this, &CartPanel::commentRequested);
    // The stretch gives the lines all the spare height and keeps the buttons at the bottom.
    layout_->addWidget(lines_, 1);
    buttonsBox_ = buildButtons();
    layout_->addWidget(buttonsBox_);
    connect(&controller_, &SellingController::changed, this, &CartPanel::refresh);
    // Run once by hand to fill the count and the banner; it looks up bannerRule_ in the layout, so
    // the layout must be built by now.
    refresh();
}

void CartPanel::setWindowSize(const QSize& size) {
    if (size == options_.window) return;
    // Read before options_.window is overwritten, since the test below compares the old height
    // with the new one.
    const bool wasShort = options_.window.height() < 700;
    options_.window = size;
    lines_->setWindowSize(size);
    // The lines column gets every new size, but the buttons are rebuilt only when the height
    // crosses 700: going from 720 to 680 does it, from 720 to 900 does not.
    if (wasShort != (size.height() < 700)) {
        layout_->removeWidget(buttonsBox_);
        buttonsBox_->hide();
        buttonsBox_->deleteLater();
        // buildButtons reads options_.window, so the new size has to be stored before this call.
        buttonsBox_ = buildButtons();
        layout_->addWidget(buttonsBox_);
    }
}

void CartPanel::refresh() {
    // The number of lines only decides whether the count is shown; the figure in the text is the
    // controller's itemCount.
    const int lines = int(controller_.panier().size());
    count_->setText(lines > 0 ? CountText::tr(QStringLiteral("items_in_cart"), controller_.itemCount())
                              : QString());
    count_->setVisible(lines > 0);
    // The banner is built anew each time, since the order or its client may have changed. The old
    // one is deleted later because its own cancel button may have led to this call.
    if (banner_) {
        layout_->removeWidget(banner_);
        banner_->hide();
        banner_->deleteLater();
        banner_ = nullptr;
    }
    banner_ = buildBanner();
    bannerRule_->setVisible(banner_ != nullptr);
    // The position is looked up from the rule: with the header at 0 and the rule at 1, the banner
    // goes in at 2 and the rest moves down.
    if (banner_) layout_->insertWidget(layout_->indexOf(bannerRule_) + 1, banner_);
}

// Returns null when no order is being edited, which refresh takes as the sign to hide the rule
// too. The box has no parent yet; the layout adopts it when refresh inserts it.
QWidget* CartPanel::buildBanner() {
    const std::optional<Commande> order = controller_.activeCommande();
    if (!order) return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("editingBanner"));
    box->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(box, "warningTint");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 6, 8);
    row->addWidget(Icons::label(QStringLiteral("edit"), Theme::orange, 18));
    auto* texts = new QVBoxLayout;
    const QString kind = T(order->proFormat ? QStringLiteral("proforma_label") : QStringLiteral("invoice_label"));
    auto* first = new QLabel(AppTranslations::trParams(QStringLiteral("editing_order_banner"),
                                                       {{QStringLiteral("type"), kind}, {QStringLiteral("number"), order->numeroCommande}}));
    first->setFont(Theme::font(13, 700));
    first->setWordWrap(true);
    // Trimming makes a name of blanks count as empty, so such an order gets the same text as one
    // without a client.
    const QString client = order->client ? order->client->value(ClientKeys::nom).toString().trimmed() : QString();
    auto* second = new QLabel(client.isEmpty() ? T(QStringLiteral("editing_order_banner_no_client"))
                                               : AppTranslations::trParams(QStringLiteral("editing_order_banner_client"),
                                                                           {{QStringLiteral("client"), client}}));
    second->setFont(Theme::font(Theme::tokens().type.caption, 400));
    for (QLabel* l : {first, second}) Theme::setTone(l, Theme::Tone::warning);
    texts->addWidget(first);
    texts->addWidget(second);
    row->addLayout(texts, 1);
    auto* cancel = new QPushButton(T(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("cancelEditing"));
    cancel->setCursor(Qt::PointingHandCursor);
    Theme::setLook(cancel, "bare");
    Theme::setTone(cancel, Theme::Tone::deepOrange);
    connect(cancel, &QPushButton::clicked, this, [this] {
        runInBackground(controller_.cancelEditingCommande(), logBackgroundFailure(QStringLiteral("selling.cancelEditing")));
    });
    row->addWidget(cancel);
    return box;
}

// Which buttons appear depends on the signed-in user and the shop, read when the box is built. The
// result has no parent; the caller puts it into the layout.
QWidget* CartPanel::buildButtons() {
    // The list must hold only the buttons of the new box, as the old ones are about to be deleted
    // on a rebuild.
    buttons_.clear();
    const SellingScreenLayout::OrderButtons set = SellingScreenLayout::cartButtons(controller_.context().session.user(), controller_.boutique());
    auto* box = new QWidget;
    QBoxLayout* l = nullptr;
    // The compact form always uses one row; the wide form lets the number of buttons and the
    // window height decide between a row and a stack.
    const bool side = !options_.wide || SellingScreenLayout::sideBySide(set.count(), options_.window.height());
    if (side) l = new QHBoxLayout(box);
    else l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    // In the compact form this stretch comes first and pushes the buttons to the right at their
    // natural width.
    if (!options_.wide) l->addStretch(1);
    const auto make = [&](const SellingScreenLayout::OrderButton& b, bool filled) {
        auto* button = new QPushButton(T(b.key).toUpper());
        button->setObjectName(filled ? QStringLiteral("primaryOrderButton") : QStringLiteral("secondaryOrderButton"));
        button->setProperty("proformat", b.proformat);
        button->setMinimumHeight(options_.wide ? 48 : 42);
        button->setCursor(Qt::PointingHandCursor);
        Theme::setLook(button, filled ? "solid rounder largeText heavy" : "framed thick rounder heavy");
        Theme::setTone(button, Theme::Tone::brand);
        // Copied because b refers into set, which is gone once this function returns, while the
        // click comes later.
        const bool proformat = b.proformat;
        connect(button, &QPushButton::clicked, this, [this, proformat] {
            // An empty callback is allowed: the press then does nothing.
            if (onOrderPress_) onOrderPress_(options_.fromMobile, proformat);
        });
        // Only buttons side by side in the wide form get a stretch, so two of them share the width
        // equally.
        l->addWidget(button, side && options_.wide ? 1 : 0);
        buttons_ << button;
    };
    // Either button may be absent. The primary one is made first, so it leads in the layout and in
    // buttons_.
    if (set.primary) make(*set.primary, true);
    if (set.secondary) make(*set.secondary, false);
    return box;
}
