/*
 * Offers the payment methods for one amount and passes the chosen one to the page state. The
 * constructor builds the whole sheet from what the state lists at that moment, and the amount
 * stays fixed from then on. A click goes by name through choose(), which finds the method in the
 * state and starts its handling in the background. The choice itself does not close the sheet:
 * that waits for the state's closeMethodSheet signal, so a choice that comes to nothing leaves the
 * tiles on screen. The state is held by reference and must outlive the sheet.
 */
#include "checkout/ui/payment_method_sheet.h"

#include "checkout/paiement_page_state.h"
#include "checkout/ui/payment_method_pictures.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "sale/payment_method_keys.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"
#include "orders/paiement_labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* methodTile(const QString& nom, const QString& image, QWidget* parent) {
    auto* tile = new QPushButton(parent);
    tile->setObjectName(QStringLiteral("method_") + nom);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Theme::setLook(tile, "methodTile");
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(8, 10, 8, 8);
    l->setSpacing(6);
    auto* picture = new QLabel(tile);
    picture->setPixmap(PaymentMethodPictures::picture(image, 56));
    picture->setAlignment(Qt::AlignCenter);
    // The labels lie on top of the button. Letting the mouse through them keeps hover and clicks
    // with the tile.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(picture, 1);
    auto* name = HeadingKit::label(PaiementLabels::methodLabel(nom), {Theme::font(12, 700), Theme::darkText, 0}, tile);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(name);
    return tile;
}
}  // namespace

PaymentMethodSheet::PaymentMethodSheet(PaiementPageState& state, qint64 amount, QWidget* host)
    : CheckoutSheet(host, 0.9, 640), state_(state), amount_(amount) {
    setDismissible(true);
    auto* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 18);
    l->setSpacing(12);
    l->addWidget(HeadingKit::sheetHandle(panel()));
    QWidget* header = HeadingKit::sheetHeader(QStringLiteral("payments"), QString(),
                                            ::tr(QStringLiteral("choose_payment_method")), [this] { close(); }, panel());
    // With this vertical policy the header never grows past its size hint, so spare height goes to
    // the content below.
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    l->addWidget(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(12);
    auto* box = new QWidget(panel());
    box->setObjectName(QStringLiteral("amountBox"));
    Theme::setLook(box, "brandWell");
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(16, 10, 16, 10);
    bl->setSpacing(2);
    bl->addWidget(HeadingKit::label(::tr(QStringLiteral("amount_to_pay")), CheckoutUiTheme::subtitle(13), box));
    auto* value = HeadingKit::label(Money::moneyFormat(docdb::Value(amount_), state_.devise()),
                                  {Theme::font(26, 800), Theme::brandDark, 0}, box);
    value->setObjectName(QStringLiteral("sheetAmount"));
    bl->addWidget(value);
    body->addWidget(box);

    // Without the badge badge_ stays null, and callers of badge() have to expect that.
    if (state_.showsMobileMoneyBadge()) {
        badge_ = new QWidget(panel());
        badge_->setObjectName(QStringLiteral("providerBadge"));
        auto* row = new QHBoxLayout(badge_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* logo = new QLabel(badge_);
        logo->setPixmap(PaymentMethodPictures::picture(QStringLiteral("assets/images/payment/djomy.png"), 32));
        row->addWidget(logo);
        row->addWidget(HeadingKit::label(::tr(QStringLiteral("djomy_payment_powered_by")),
                                       CheckoutUiTheme::subtitle(12), badge_), 1);
        body->addWidget(badge_);
    }

    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // Tiles fill the grid row by row. Index 5 lands in row 1, column 1 with four columns, and in
    // row 1, column 2 with the three of a phone.
    const int columns = mobile() ? 3 : 4;
    int index = 0;
    for (const docdb::Value& v : state_.methodesPaiement()) {
        const docdb::Map m = v.toMap();
        const QString nom = m.value(PaymentMethodKeys::nom).toString();
        auto* tile = methodTile(nom, m.value(PaymentMethodKeys::image).toString(), panel());
        connect(tile, &QPushButton::clicked, this, [this, nom] { choose(nom); });
        grid->addWidget(tile, index / columns, index % columns);
        ++index;
        // The map sorts by name, so order_ separately keeps the order in which the state lists the
        // methods. If two methods shared a name, the map would hold the later tile while order_
        // listed both.
        tiles_.insert(nom, tile);
        order_ << nom;
    }
    body->addLayout(grid);
    l->addLayout(body);

    connect(&state_, &PaiementPageState::closeMethodSheet, this, [this] { close(); });
}

// Looks the method up again because the state wants its whole map, not just the name. The first
// match wins, and a name that is no longer listed does nothing.
void PaymentMethodSheet::choose(const QString& nom) {
    for (const docdb::Value& v : state_.methodesPaiement()) {
        const docdb::Map m = v.toMap();
        if (m.value(PaymentMethodKeys::nom).toString() != nom) continue;
        QCoro::Task<void> step = state_.choosePaymentMethod(m, amount_);
        runInBackground(std::move(step), logBackgroundFailure(QStringLiteral("payment method")));
        return;
    }
}

namespace PaymentMethodSheetUi {
void showPaymentMethodBottomSheet(PaiementPageState& state, QWidget* host) {
    const std::optional<qint64> amount = state.amountForMethodSheet();
    if (!amount) return;
    auto* sheet = new PaymentMethodSheet(state, *amount, host);
    sheet->open();
}
}  // namespace PaymentMethodSheetUi
