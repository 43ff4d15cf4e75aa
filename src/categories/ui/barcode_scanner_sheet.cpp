/*
 * Shows a category's products one at a time, with their codes, in a sheet that has two forms. With
 * no products the constructor builds a short notice and stops; otherwise it builds a fixed header,
 * a scrolling middle and a fixed footer. Clicks only drive the state, whose changed signal runs
 * refresh(), and that rebuilds the card and the code rows from the current product. Removing a
 * code starts in a row's button, and the state asks its question through confirm().
 */
#include "categories/ui/barcode_scanner_sheet.h"

#include "categories/ui/barcode_reader_sheet.h"
#include "categories/ui/produit_card_head.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The label is returned without a parent; the layout it is added to gives it one.
QLabel* bigIcon(const QString& name, const QColor& color, int size) {
    auto* l = new QLabel;
    l->setPixmap(Icons::icon(name, color, size).pixmap(size, size));
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}  // namespace

// Adds a price line and a codes line to the shared card head. An empty badgeKey leaves out the
// "barcodes" label and words the badge with "x_codes"; refresh() passes "x_defined" and so gets
// both the label and that wording. A new card is built on each call, and the caller has to place
// it in a layout.
QWidget* BarcodeScannerSheet::productCard(ProduitImageLoader& images, const Produit& p, const Boutique& shop,
                                          const QString& priceLine, const QString& badgeKey) {
    const ProduitCardHead head = ProduitCardHead::make(p, images, {});
    head.card->setObjectName(QStringLiteral("barcodeProductCard"));
    QVBoxLayout* texts = head.texts;
    auto* price = new QLabel(priceLine + Money::moneyFormat(docdb::Value(p.prixVente), shop.devise));
    Theme::setText(price, 13, 500, Theme::Tone::slate);
    texts->addWidget(price);
    auto* codes = new QHBoxLayout;
    codes->setSpacing(6);
    if (!badgeKey.isEmpty()) {
        auto* label = new QLabel(T("barcodes") + QStringLiteral(": "));
        Theme::setText(label, 13, 500, Theme::Tone::slate);
        codes->addWidget(label);
    }
    auto* badge = new QLabel(CategorieBarcodesState::badgeText(p, badgeKey.isEmpty() ? QStringLiteral("x_codes") : badgeKey));
    badge->setObjectName(QStringLiteral("codesBadge"));
    Theme::setLook(badge, "pill");
    // The tone follows the presence of codes, not their number: none gives "error", one or more
    // gives "success".
    badge->setProperty("tone", p.codeBarres.empty() ? QStringLiteral("error") : QStringLiteral("success"));
    codes->addWidget(badge);
    codes->addStretch(1);
    texts->addLayout(codes);
    return head.card;
}

BarcodeScannerSheet* BarcodeScannerSheet::open(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                                               ProduitImageLoader& images, ToastCenter& toasts, QWidget* host) {
    return new BarcodeScannerSheet(session, std::move(db), guard, std::move(products), std::move(shop), wedge, images, toasts, host);
}

BarcodeScannerSheet::BarcodeScannerSheet(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                                         ProduitImageLoader& images, ToastCenter& toasts, QWidget* host)
    : wedge_(wedge), images_(images), toasts_(toasts) {
    // Read before products is moved into the state below; after the move the vector could no
    // longer be relied on to tell.
    const bool empty = products.empty();
    sheet_ = new BottomSheet(host, empty ? 0.5 : 0.9, BottomSheet::Height::Exact);
    sheet_->setObjectName(QStringLiteral("barcodeScannerSheet"));
    setParent(sheet_);
    // This object is passed twice: as the ports through which the state asks for confirmation, and
    // as the QObject parent that destroys the state. The sheet is already set at this point, so
    // confirm() has a window to use.
    state_ = new CategorieBarcodesState(session, std::move(db), guard, std::move(products), std::move(shop), *this, this);
    QVBoxLayout* l = sheet_->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    if (empty) {
        auto* body = new QWidget;
        auto* bl = new QVBoxLayout(body);
        bl->setContentsMargins(24, 24, 24, 24);
        bl->setSpacing(12);
        bl->addStretch(1);
        bl->addWidget(bigIcon(QStringLiteral("qr_code_scanner"), Theme::grey, 72));
        auto* title = new QLabel(T("no_article_to_scan"));
        title->setObjectName(QStringLiteral("emptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        Theme::setText(title, 18, 800, Theme::Tone::ink);
        auto* hint = new QLabel(T("all_articles_have_barcode"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        Theme::setText(hint, 14, 500, Theme::Tone::slate);
        bl->addWidget(title);
        bl->addWidget(hint);
        bl->addStretch(1);
        l->addWidget(body, 1);
        sheet_->open();
        // In this form cardSlot_, the buttons and the signal connections are never set up.
        // refresh() relies on the null cardSlot_ to return before it indexes the empty product
        // list.
        return;
    }

    auto* header = new QWidget;
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    // The single space is a marker: the loop below finds the label by that exact text and keeps it
    // as position_, so refresh() can write the position there. If the header trimmed or changed
    // the text, position_ would stay null and no position would be shown.
    auto* titleRow = HeadingKit::sheetHeader(QStringLiteral("qr_code_scanner"), QStringLiteral(" "), T("scan_barcode"),
                                             [this] { sheet_->close(); });
    // The subtitle line carries "Article n sur N".
    for (QLabel* label : titleRow->findChildren<QLabel*>())
        if (label->text() == QStringLiteral(" ")) position_ = label;
    if (position_) position_->setObjectName(QStringLiteral("productPosition"));
    hl->addWidget(titleRow);
    auto* cardBox = new QWidget;
    cardSlot_ = new QVBoxLayout(cardBox);
    cardSlot_->setContentsMargins(16, 0, 16, 8);
    hl->addWidget(cardBox);
    l->addWidget(header);

    auto* inner = new QWidget;
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(16, 8, 16, 16);
    il->setSpacing(14);
    auto* scanCard = new QWidget;
    Theme::setLook(scanCard, "paleFramed");
    auto* sl = new QVBoxLayout(scanCard);
    sl->setContentsMargins(20, 20, 20, 20);
    sl->setSpacing(8);
    sl->addWidget(bigIcon(QStringLiteral("qr_code"), Theme::brand, 64));
    auto* scanTitle = new QLabel(T("scan_barcode"));
    scanTitle->setAlignment(Qt::AlignCenter);
    Theme::setText(scanTitle, 16, 800, Theme::Tone::ink);
    auto* scanHint = new QLabel(T("place_barcode_in_frame"));
    scanHint->setAlignment(Qt::AlignCenter);
    scanHint->setWordWrap(true);
    Theme::setText(scanHint, 13, 500, Theme::Tone::slate);
    sl->addWidget(scanTitle);
    sl->addWidget(scanHint);
    scan_ = PrimaryButton::make(T("scan"), [this] { openReader(); }, false);
    scan_->setObjectName(QStringLiteral("scan"));
    scan_->setIcon(Icons::icon(QStringLiteral("qr_code_scanner"), Theme::onBrand, 20));
    sl->addWidget(scan_, 0, Qt::AlignHCenter);
    il->addWidget(scanCard);
    auto* codesBox = new QWidget;
    codesSlot_ = new QVBoxLayout(codesBox);
    codesSlot_->setContentsMargins(0, 0, 0, 0);
    codesSlot_->setSpacing(6);
    il->addWidget(codesBox);
    il->addStretch(1);
    // Only the scan card and the code list scroll; the product card above and the previous and
    // next buttons below stay in view however many codes a product has.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    l->addWidget(scroll, 1);

    auto* footer = new QWidget;
    Theme::setLook(footer, "footerBar");
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(16, 12, 16, 12);
    fl->setSpacing(10);
    previous_ = new QPushButton(Icons::icon(QStringLiteral("arrow_back"), Theme::brand, 20), T("previous"));
    previous_->setObjectName(QStringLiteral("previous"));
    next_ = new QPushButton(T("next"));
    next_->setObjectName(QStringLiteral("next"));
    for (QPushButton* b : {previous_, next_}) {
        Theme::setLook(b, "secondary");
        b->setMinimumHeight(48);
        fl->addWidget(b, 1);
    }
    connect(previous_, &QPushButton::clicked, this, [this] { state_->previous(); });
    connect(next_, &QPushButton::clicked, this, [this] { state_->next(); });
    l->addWidget(footer);

    connect(state_, &CategorieBarcodesState::changed, this, &BarcodeScannerSheet::refresh);
    connect(state_, &CategorieBarcodesState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    // Must come after the footer is built, because refresh() enables previous_ and next_ without a
    // null check.
    refresh();
    sheet_->open();
}

// Redraws the sheet from the state's current product. The card and the code rows are thrown away
// and built again rather than updated, so nothing of the former product remains; a product without
// codes leaves codesSlot_ empty, with no heading.
void BarcodeScannerSheet::refresh() {
    if (!cardSlot_) return;
    const Produit& p = state_->products()[size_t(state_->currentIndex())];
    if (position_)
        position_->setText(QStringLiteral("Article ") + QString::number(state_->currentIndex() + 1) + QLatin1Char(' ') +
                           T("on") + QLatin1Char(' ') + QString::number(state_->count()));
    clearLayout(cardSlot_);
    cardSlot_->addWidget(productCard(images_, p, state_->shop(), T("price") + QStringLiteral(": "), QStringLiteral("x_defined")));
    clearLayout(codesSlot_);
    if (!p.codeBarres.empty()) {
        auto* heading = new QLabel(T("existing_barcodes") + QStringLiteral(":"));
        Theme::setText(heading, 14, 800, Theme::Tone::ink);
        codesSlot_->addWidget(heading);
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("existingCodes"));
        Theme::setLook(box, "tintRow");
        box->setProperty("tone", QStringLiteral("success"));
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 8, 12, 8);
        bl->setSpacing(4);
        for (const docdb::Value& v : p.codeBarres) {
            // A code may be stored as something other than a string; it is then turned into text
            // through QVariant. The same text is shown in the row and passed to startRemoval(), so
            // the state has to match codes by this form.
            const QString code = v.isString() ? v.toString() : v.toVariant().toString();
            auto* row = new QHBoxLayout;
            auto* check = new QLabel;
            check->setPixmap(Icons::icon(QStringLiteral("check_circle"), Theme::successGreen, 18).pixmap(18, 18));
            row->addWidget(check);
            auto* text = new QLabel(code);
            text->setObjectName(QStringLiteral("code"));
            text->setFont(QFont(QStringLiteral("monospace"), 11));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(text, 1);
            auto* remove = new QPushButton(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20), QString());
            remove->setObjectName(QStringLiteral("removeCode"));
            Theme::setLook(remove, "bare");
            remove->setToolTip(T("delete_barcode"));
            const QString id = p.id;
            // The id and the code are captured by value because the click comes long after this
            // call, when p and the loop variable are gone. Naming the product by id also keeps the
            // removal on this product whatever the current index is by then.
            connect(remove, &QPushButton::clicked, this, [this, id, code] {
                state_->startRemoval(id, code);
            });
            row->addWidget(remove);
            bl->addLayout(row);
        }
        codesSlot_->addWidget(box);
    }
    // The state decides the limits at both ends of the list, so the click handlers call previous()
    // and next() without checking.
    previous_->setEnabled(state_->canPrevious());
    next_->setEnabled(state_->canNext());
}

// The reader gets its own product vector and no index, so the product on display here has no
// influence on where it starts. This sheet is its host.
void BarcodeScannerSheet::openReader() {
    BarcodeReaderSheet::open(state_->session(), state_->db(), state_->guard(), state_->products(), state_->shop(), wedge_, toasts_, sheet_);
}

// The strings are taken by value so that they live in the coroutine's frame until the answer
// comes. The message box takes the message first and the title second, the reverse of this
// signature. If the sheet is gone, the box is asked for without a parent window.
QCoro::Task<bool> BarcodeScannerSheet::confirm(QString title, QString message) {
    co_return co_await MessageBox::ask(std::move(message), std::move(title), sheet_ ? sheet_->window() : nullptr);
}
