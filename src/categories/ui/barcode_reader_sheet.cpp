/*
 * Builds the sheet that takes codes from a keyboard-wedge reader and shows which product the next
 * code belongs to. The constructor lays out the widgets, subscribes to the wedge and connects the
 * state's signals. From then on a code or a click on the button goes to the state, and its changed
 * signal brings the flow back through refresh(), which rewrites the name, the button and the
 * switch label. The state's done signal closes the sheet.
 */
#include "categories/ui/barcode_reader_sheet.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BarcodeReaderSheet* BarcodeReaderSheet::open(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                                             ToastCenter& toasts, QWidget* host) {
    return new BarcodeReaderSheet(session, std::move(db), guard, std::move(products), std::move(shop), wedge, toasts, host);
}

BarcodeReaderSheet::BarcodeReaderSheet(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                                       ToastCenter& toasts, QWidget* host)
    : toasts_(toasts) {
    sheet_ = new BottomSheet(host, 0.8, BottomSheet::Height::Exact);
    sheet_->setObjectName(QStringLiteral("barcodeReaderSheet"));
    // The sheet owns this object, and this object owns the state created next, so destroying the
    // sheet destroys all three. The sheet must therefore exist before this line.
    setParent(sheet_);
    state_ = new BarcodeReaderState(session, std::move(db), guard, std::move(products), std::move(shop), this);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("barcodeReaderContent"));
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("qr_code_scanner"), T("use_usb_barcode_reader"), T("scan_with_reader"),
                                         [this] { sheet_->close(); }));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 8, 20, 20);
    bl->setSpacing(16);
    bl->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(QStringLiteral("qr_code"), Theme::brand, 96).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    bl->addWidget(icon);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("productName"));
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    Theme::setText(name_, 22, 900, Theme::Tone::ink);
    bl->addWidget(name_);
    auto* info = new QWidget;
    Theme::setLook(info, "paleFramed");
    auto* il = new QVBoxLayout(info);
    il->setContentsMargins(16, 12, 16, 12);
    il->setSpacing(4);
    for (const char* key : {"scan_barcode_with_reader", "product_auto_next"}) {
        auto* line = new QLabel(T(key));
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignCenter);
        // The first letter of the key picks the style: "scan_barcode_with_reader" starts with 's'
        // and gets weight 700 in ink, "product_auto_next" does not and gets 500 in slate. A new
        // key starting with 's' would take the strong style too.
        Theme::setText(line, 13, key[0] == 's' ? 700 : 500, key[0] == 's' ? Theme::Tone::ink : Theme::Tone::slate);
        il->addWidget(line);
    }
    bl->addWidget(info);
    next_ = new QPushButton;
    next_->setObjectName(QStringLiteral("readerNext"));
    next_->setMinimumHeight(52);
    // The same click handler serves both texts that refresh() gives the button, so on the last
    // product "Terminer" also goes through skip().
    connect(next_, &QPushButton::clicked, this, [this] { state_->skip(); });
    bl->addWidget(next_);
    auto* switchRow = new QHBoxLayout;
    switch_ = new SwitchButton(QString());
    switch_->setObjectName(QStringLiteral("autoAdvance"));
    // Set before toggled is connected below, so the starting value is not sent back to the state
    // as if the user had chosen it.
    switch_->setChecked(state_->autoAdvance());
    switchLabel_ = new QLabel(T("auto_advance_enabled"));
    switchLabel_->setWordWrap(true);
    switchRow->addWidget(switch_);
    switchRow->addWidget(switchLabel_, 1);
    connect(switch_, &SwitchButton::toggled, this, [this](bool on) { state_->setAutoAdvance(on); });
    bl->addLayout(switchRow);
    bl->addStretch(1);
    l->addWidget(body, 1);
    sheet_->panelLayout()->addWidget(content);

    // The callback holds a guarded pointer rather than this: once the state is destroyed the
    // pointer reads null and a late code is dropped. The task runs detached from the key handling,
    // and a failure in it ends in the log under the given label.
    QPointer<BarcodeReaderState> st(state_);
    wedge.subscribe(content, [st](const QString& code) {
        if (st) runInBackground(st->takeCode(code), logBackgroundFailure(QStringLiteral("barcode from the reader")));
    });
    connect(state_, &BarcodeReaderState::changed, this, &BarcodeReaderSheet::refresh);
    connect(state_, &BarcodeReaderState::done, this, [this] {
        if (sheet_) sheet_->close();
    });
    connect(state_, &BarcodeReaderState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    // The name label and the button have no text until this first call, since no changed signal
    // has filled them yet; it has to come before the sheet is shown.
    refresh();
    sheet_->open();
}

void BarcodeReaderSheet::refresh() {
    name_->setText(state_->currentName());
    // Fixed texts of the sheet, as the shop's staff know them.
    next_->setText(state_->isLastOne() ? QStringLiteral("Terminer") : QStringLiteral("Passer au suivant"));
    // The look depends on the position in the queue and changes while the button is on screen,
    // hence the repolish that follows it.
    Theme::setLook(next_, state_->isLastOne() ? "danger" : "primary");
    Theme::repolish(next_);
    const bool on = state_->autoAdvance();
    switch_->setChecked(on);
    Theme::setText(switchLabel_, 14, on ? 600 : 400, on ? Theme::Tone::brand : Theme::Tone::grey);
}
