/*
 * Lays out the product editor's form and keeps its widgets in step with an editor state that holds
 * the data and the decisions. What the user types or picks goes to the state; the state signals a
 * change, and one refresh writes texts, errors, visibility, categories, barcodes and picture back.
 * The page is also the port through which the state asks questions and opens sheets or the camera.
 * Construction has an order: the state, then the sections that fill the lookup maps, then the
 * first layout and refresh. Longer flows, such as choosing a picture, run as background coroutines
 * with a guarded pointer to the page, which can close meanwhile.
 */
#include "catalogue/editor/ui/produit_editor_page.h"

#include "catalogue/editor/ui/ai_assist_buttons.h"
#include "catalogue/editor/ui/camera_still.h"
#include "catalogue/editor/ui/editor_sheets.h"
#include "catalogue/editor/ui/produit_ai_jobs_sheet.h"
#include "catalogue/ui/barcode_wedge_filter.h"
#include "catalogue/ui/code128_image.h"
#include "catalogue/ui/produit_digital_section.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

using S = ProduitEditorState;

namespace {

QLabel* hint(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    Theme::setLook(l, "note");
    return l;
}

// The layout has no parent yet: the caller must set it on a widget or add it to another layout,
// which then owns it.
QHBoxLayout* row(int spacing = 16) {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Tells a picture file on this device from one the image loader has to supply. QFileInfo adds the
// platform's own absolute form, so C:/photos/a.png counts as local on Windows, while a web address
// or a bare name does not.
bool isLocalFile(const QString& s) { return s.startsWith(QLatin1Char('/')) || QFileInfo(s).isAbsolute(); }

// The square brand "+" beside a field: a category to create, a typed barcode to add.
QToolButton* addButton(QWidget* parent, const QString& objectName, const QString& tip) {
    auto* add = new QToolButton(parent);
    add->setObjectName(objectName);
    add->setToolTip(tip);
    add->setIcon(Icons::icon(QStringLiteral("add"), Qt::white, 22));
    add->setFixedSize(44, 44);
    Theme::setLook(add, "fieldIcon on");
    return add;
}
}  // namespace

ProduitEditorPage::ProduitEditorPage(ProduitEditorArgs args, Navigator& nav, CatalogueSources sources, ProduitImageLoader& images,
                                     ToastCenter& toasts, FilePicker& picker, BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), images_(images), toasts_(toasts) {
    setObjectName(QStringLiteral("produitEditorPage"));
    setAutoFillBackground(true);
    Theme::setLook(this, "page");
    const bool productAi = args.productAi;
    // The page passes itself as the port the state asks its questions through, so the state must
    // not outlive it; the unique pointer sees to that.
    state_ = std::make_unique<ProduitEditorState>(std::move(args), *this, picker, nav, std::move(sources));
    S* st = state_.get();
    assistant_ = std::make_unique<ProduitAiAssistState>(*st, *this, images, productAi);
    // The digital section has a state of its own. It is tied to the editor both ways: it reports a
    // change of product type through the callback, and the editor's state receives the section's
    // state just below.
    digital_ = new ProduitDigitalSection(st->sources(), st->boutique(), st->produit(), st->currentEntrepriseId(),
                                         [st](const QString& type) { st->onProductTypeChanged(type); }, nav, toasts_,
                                         picker, this);
    st->attachDigitalSection(digital_->state());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(titleBar(nav));
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    showPageThrough(scroll);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("editorContent"));
    scroll->setWidget(content_);
    root->addWidget(scroll, 1);

    // Has to exist before the sections are built, because sectionCard() parents each card to it.
    // The section order matters too: priceSection() assigns pairedRows_ and stockSection() appends
    // to it, so swapping them would lose the stock pair.
    formColumn_ = new QWidget(content_);
    auto* col = new QVBoxLayout(formColumn_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    formHeader_ = header();
    col->addWidget(formHeader_);
    col->addWidget(generalSection());
    col->addWidget(priceSection());
    col->addWidget(barcodeSection());
    col->addWidget(sectionCard(QStringLiteral("category"), QStringLiteral("digital_type_livraison"), digital_, "digitalCard"));
    col->addWidget(stockSection());
    col->addWidget(optionsSection());
    col->addWidget(saleUnitsSection());
    MakeForm::ButtonOptions big;
    big.size = 50;
    big.padding = QMargins(0, 0, 0, 0);
    col->addWidget(MakeForm::successBtn([st] { runInBackground(st->save(), logBackgroundFailure(QStringLiteral("product save"))); },
                                        T("save"), big));
    col->addStretch(1);
    side_ = sidePanel();

    // Connected after the sections exist, since refresh() uses widgets from all of them.
    connect(st, &S::changed, this, &ProduitEditorPage::refresh);
    connect(st, &S::formReset, this, &ProduitEditorPage::refresh);
    connect(st, &S::refusedAt, this, &ProduitEditorPage::showFieldInError);
    connect(st, &S::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    connect(st, &S::waiting, this, [](bool shown) { MakeForm::waitWidget(shown); });
    if (st->restoredDraft()) MakeForm::successMessage(toasts_, T("product_draft_restored"), T("draft"));
    // Without a reader there is no subscription and codes are only typed. A scan first takes the
    // focus off the current field, then adds the code through the same tryAdd() that typed codes
    // use.
    if (scanner)
        scanner->subscribe(this, [this](const QString& code) {
            if (QWidget* f = focusWidget()) f->clearFocus();
            // The page and the code are parameters, not captures: a coroutine copies its
            // parameters into its own frame, while the lambda object is a temporary that dies as
            // soon as the call returns. The other coroutine lambdas started on the spot in this
            // class take the same form.
            runInBackground([](QPointer<ProduitEditorPage> self, QString c) -> QCoro::Task<void> {
                if (self) co_await self->state_->barcodes().tryAdd(c);
            }(this, code));
        });
    if (assistant_->available()) {
        auto* buttons = new AiAssistButtons(*assistant_, [this] {
            runInBackground([](QPointer<ProduitEditorPage> self) -> QCoro::Task<void> {
                if (!self) co_return;
                ProduitAiAssistState* assistant = self->assistant_.get();
                QPointer<ProduitAiAssistState> alive(assistant);
                // The jobs sheet may call this long after it was opened. The guarded pointer turns
                // the call into nothing when the assistant has gone with the page.
                auto apply = [alive](ProduitAiJob job) -> QCoro::Task<void> {
                    if (!alive) co_return;
                    auto applying = alive->applyFromSheet(std::move(job));
                    co_await applying;
                };
                auto sheet = ProduitAiJobsSheet::showProductAiJobsSheet(self->state_->sources(), self->state_->boutique().id, self->toasts_, self,
                                                                        self->state_->currentEntrepriseId(), apply);
                co_await sheet;
            }(this));
        }, assistantSlot_);
        assistantSlot_->layout()->addWidget(buttons);
        assistantSlot_->show();
        connect(assistant_.get(), &ProduitAiAssistState::toast, this, [this](bool ok, const QString& m, const QString& title) {
            ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
        });
    }
    // The two columns are in no layout until relayout() runs, so the page calls it here and does
    // not wait for a resize.
    relayout();
    refresh();
    // The page is checked again after the first wait, since the user can leave while the
    // categories load.
    runInBackground([](QPointer<ProduitEditorPage> self) -> QCoro::Task<void> {
        if (!self) co_return;
        auto load = self->state_->categories().load();
        co_await load;
        // The restore runs after the categories, so a suggested one can be found among them.
        if (!self || !self->assistant_->available()) co_return;
        auto restore = self->assistant_->restorePendingJobs();
        co_await restore;
    }(this), logBackgroundFailure(QStringLiteral("editor categories")));
}

// Runs while the state and the child widgets still exist: members are destroyed after this body,
// and the child widgets later still, by QWidget's destructor.
ProduitEditorPage::~ProduitEditorPage() {
    // Leaving the page, by its back button or otherwise, keeps what was typed and not saved.
    state_->leave();
}

QWidget* ProduitEditorPage::titleBar(Navigator& nav) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(bar, "appBar");
    bar->setFixedHeight(56);
    auto* r = new QHBoxLayout(bar);
    r->setContentsMargins(8, 0, 8, 0);
    auto* back = PageBack::button(Qt::white, bar);
    connect(back, &QToolButton::clicked, this, [&nav] { nav.back(); });
    r->addWidget(back);
    auto* title = new QLabel(T(state_->isNew() ? "add_article" : "update_article"), bar);
    title->setObjectName(QStringLiteral("editorTitle"));
    Theme::setText(title, Theme::tokens().type.title, 700, Theme::Tone::onBrand);
    r->addWidget(title, 1);
    auto* save = new QToolButton(bar);
    save->setObjectName(QStringLiteral("titleSave"));
    const int size = isMobile() ? 30 : 35;
    save->setIcon(Icons::icon(QStringLiteral("save"), Qt::white, size));
    save->setIconSize(QSize(size, size));
    save->setAutoRaise(true);
    save->setToolTip(T("save"));
    Theme::setLook(save, "bareIcon");
    connect(save, &QToolButton::clicked, this, [this] { runInBackground(state_->save()); });
    r->addWidget(save);
    r->addWidget(new OfflineWifiAppBarButton(bar));
    return bar;
}

// Wraps a body in a titled card and takes it over: adding it to the inner layout makes it a
// descendant of the card. That is why sections create their body without a parent, and how
// digital_, made as the page's child, ends up in its card. The title strip is named after the
// card, as in priceCardHeader.
QWidget* ProduitEditorPage::sectionCard(const QString& icon, const QString& titleKey, QWidget* body, const char* name) {
    auto* card = new QFrame(formColumn_ ? formColumn_ : this);
    card->setObjectName(QString::fromUtf8(name));
    Theme::setLook(card, "panel");
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* strip = new QWidget(card);
    strip->setObjectName(card->objectName() + QStringLiteral("Header"));
    strip->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(strip, "cardStrip");
    auto* h = row(8);
    h->setContentsMargins(16, 10, 16, 10);
    strip->setLayout(h);
    h->addWidget(Icons::label(icon, Theme::brand, 20, strip));
    auto* title = new QLabel(T(titleKey).toUpper(), strip);
    Theme::setText(title, Theme::tokens().type.small, 800, Theme::Tone::brand);
    h->addWidget(title, 1);
    l->addWidget(strip);
    auto* inner = new QWidget(card);
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(16, 16, 16, 16);
    il->addWidget(body);
    l->addWidget(inner);
    return card;
}

// Called twice, for the form column and for the side panel; relayout() shows the one that is on
// top in the current arrangement.
QWidget* ProduitEditorPage::header() {
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("editorHeader"));
    Theme::setLook(banner, "brandBanner");
    auto* r = row(12);
    r->setContentsMargins(16, 14, 16, 14);
    banner->setLayout(r);
    r->addWidget(Icons::label(QStringLiteral("inventory_2"), Qt::white, 30, banner));
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* title = new QLabel(T(state_->isNew() ? "add_new_article" : "update_article_info"), banner);
    Theme::setText(title, Theme::tokens().type.lead, 800, Theme::Tone::onBrand);
    auto* shop = new QLabel(banner);
    Theme::setText(shop, Theme::tokens().type.small, 400, Theme::Tone::none);
    Theme::setTextColor(shop, Theme::alpha(Theme::onBrand, 0.85));
    shop->setText(shop->fontMetrics().elidedText(state_->boutique().nom, Qt::ElideRight, 320));
    col->addWidget(title);
    col->addWidget(shop);
    r->addLayout(col, 1);
    return banner;
}

// Creates an input with its box and files both under the field's name, where refresh() finds them
// to write text and errors and showFieldInError() to scroll. The box is not placed: the caller
// adds boxes_[field] to a layout.
QLineEdit* ProduitEditorPage::lineField(const QString& field, const QString& labelKey, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(field);
    FieldLook::decorate(edit, T(labelKey), QString(), QString(), FieldBox::Look::Module);
    if (state_->isNumberField(field) || field == S::prixVente || field == S::prixAchat || field == S::prixGros)
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setText(state_->text(field));
    // textEdited fires for typing but not for setText(), so a refresh does not come back as an
    // edit.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& s) { state_->setText(field, s); });
    auto* box = new FieldBox(T(labelKey), edit, FieldBox::Look::Module, parent);
    edits_[field] = edit;
    boxes_[field] = box;
    return edit;
}

// Ties a switch to a getter and setter of the state, given as member pointers; the getter is kept
// so refresh() can compare later. The value is set before the connection, so the first one does
// not reach the setter. TVA is shown as it stands, the other labels are translation keys.
SwitchButton* ProduitEditorPage::switchField(const QString& labelKey, bool (S::*get)() const, void (S::*set)(bool),
                                             QWidget* parent, const char* name) {
    auto* sw = new SwitchButton(labelKey == QStringLiteral("TVA") ? labelKey : T(labelKey), parent);
    sw->setObjectName(QString::fromUtf8(name));
    sw->setChecked((state_.get()->*get)());
    connect(sw, &SwitchButton::toggled, this, [this, set](bool on) { (state_.get()->*set)(on); });
    switches_.emplace_back(sw, get);
    return sw;
}

QWidget* ProduitEditorPage::generalSection() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    lineField(S::nom, QStringLiteral("product_name_required"), body);
    l->addWidget(boxes_[S::nom]);
    description_ = new QPlainTextEdit(body);
    description_->setObjectName(S::description);
    description_->setFixedHeight(5 * description_->fontMetrics().lineSpacing() + 20);
    description_->setPlainText(state_->text(S::description));
    // A plain text edit has no signal for typing alone, so setPlainText() from a refresh echoes
    // into the state. The text is then equal on both sides and refresh() leaves it alone, which
    // stops the loop.
    connect(description_, &QPlainTextEdit::textChanged, this,
            [this] { state_->setText(S::description, description_->toPlainText()); });
    auto* descriptionBox = new FieldBox(T("product_description"), description_, FieldBox::Look::Module, body);
    // The box marks its input as a module field, a look a plain text edit lacks: the editor's own comes after.
    Theme::setLook(description_, "paleText");
    l->addWidget(descriptionBox);

    chooser_ = new QComboBox(body);
    chooser_->setObjectName(QStringLiteral("categorieChooser"));
    chooser_->setMinimumHeight(44);
    // A list below the field whose rows take the theme's height, not a menu laid over the field.
    chooser_->setItemDelegate(new QStyledItemDelegate(chooser_));
    // activated comes from the user only, also when the current entry is picked again; the
    // setCurrentIndex() in refreshCategories() does not raise it. chooserValues_ runs parallel to
    // the entries, so the index leads from one to the other.
    connect(chooser_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index < 0 || index >= chooserValues_.size()) return;
        runInBackground(state_->categories().choose(chooserValues_.at(index)));
    });
    auto* add = addButton(body, QStringLiteral("createCategoryButton"), T("create_category_tooltip"));
    connect(add, &QToolButton::clicked, this, [this] { runInBackground(state_->categories().showCreateSheet()); });
    auto* chooserRow = new QWidget(body);
    auto* r = row(8);
    chooserRow->setLayout(r);
    chooserBox_ = new FieldBox(T("category_required_label"), chooser_, FieldBox::Look::Module, chooserRow);
    r->addWidget(chooserBox_, 1);
    r->addWidget(add, 0, Qt::AlignBottom);
    l->addWidget(chooserRow);
    l->addWidget(hint(T("create_category_from_product_hint"), body));
    return sectionCard(QStringLiteral("info"), QStringLiteral("general_information"), body, "generalCard");
}

QWidget* ProduitEditorPage::priceSection() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto* first = row();
    lineField(S::prixVente, QStringLiteral("sale_price_optional_entry"), body);
    lineField(S::prixAchat, QStringLiteral("purchase_price"), body);
    first->addWidget(boxes_[S::prixVente], 1);
    first->addWidget(boxes_[S::prixAchat], 1);
    // Filed in shown_ as well, because refresh() hides it by the state's rule; the sale price then
    // fills the row alone.
    shown_[S::prixAchat] = boxes_[S::prixAchat];
    auto* second = row();
    lineField(S::prixGros, QStringLiteral("wholesale_price_optional"), body);
    lineField(S::seuilGros, QStringLiteral("wholesale_threshold_optional"), body);
    second->addWidget(boxes_[S::prixGros], 1);
    second->addWidget(boxes_[S::seuilGros], 1);
    l->addLayout(first);
    l->addLayout(second);
    pairedRows_ = {first, second};
    return sectionCard(QStringLiteral("payments"), QStringLiteral("price"), body, "priceCard");
}

QWidget* ProduitEditorPage::barcodeSection() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // Not every till has a reader: a code typed by hand goes through the scan's own checks.
    barcodeEntry_ = new QLineEdit(body);
    barcodeEntry_->setObjectName(QStringLiteral("barcodeEntry"));
    barcodeEntry_->setInputMethodHints(Qt::ImhDigitsOnly);
    FieldLook::decorate(barcodeEntry_, T("barcode_entry_hint"), QString(), QString(), FieldBox::Look::Module);
    auto* add = addButton(body, QStringLiteral("addBarcodeButton"), T("add"));
    auto addTyped = [this] {
        const QString typed = barcodeEntry_->text().trimmed();
        if (typed.isEmpty()) return;
        runInBackground([](QPointer<ProduitEditorPage> self, QString code) -> QCoro::Task<void> {
            if (!self) co_return;
            const bool added = co_await self->state_->barcodes().tryAdd(code, S::BarcodeEntry::typed);
            // The user may have typed on during the check. If 123 was sent and the field now holds
            // 1234, it is not the added code and stays. A refused code stays as well, ready to be
            // corrected.
            if (self && added && self->barcodeEntry_->text().trimmed() == code) {
                self->barcodeEntry_->clear();
                // clear() does not raise textEdited, so the state is told separately; otherwise
                // the next refresh() would write the added code back into the field.
                self->state_->setText(S::barcodeEntry, QString());
            }
        }(this, typed));
    };
    edits_[S::barcodeEntry] = barcodeEntry_;
    connect(barcodeEntry_, &QLineEdit::textEdited, this, [this](const QString& s) { state_->setText(S::barcodeEntry, s); });
    connect(barcodeEntry_, &QLineEdit::returnPressed, this, addTyped);
    connect(add, &QToolButton::clicked, this, addTyped);
    auto* entryRow = new QWidget(body);
    auto* r = row(8);
    r->setContentsMargins(0, 0, 0, 0);
    entryRow->setLayout(r);
    auto* entryBox = new FieldBox(T("barcode"), barcodeEntry_, FieldBox::Look::Module, entryRow);
    boxes_[S::barcodeEntry] = entryBox;
    r->addWidget(entryBox, 1);
    r->addWidget(add, 0, Qt::AlignBottom);
    l->addWidget(entryRow);
    chips_ = new QWidget(body);
    chips_->setObjectName(QStringLiteral("barcodeChips"));
    new FlowLayout(chips_, 10, 10);
    l->addWidget(chips_);
    return sectionCard(QStringLiteral("qr_code_scanner"), QStringLiteral("barcode"), body, "barcodeCard");
}

QWidget* ProduitEditorPage::stockSection() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto* pressingHint = hint(T("pressing_service_no_stock_hint"), body);
    pressingHint->setVisible(state_->traits().pressing);
    l->addWidget(pressingHint);
    l->addWidget(switchField(QStringLiteral("track_stock_required"), &S::suivreStock, &S::setSuivreStock, body, "suivreStock"));
    // Keys of shown_ are field names or free names such as this one. refresh() uses the entries
    // without a null check, so each name it reads must be filed while the sections are built.
    shown_[QStringLiteral("suivre_peremption")] =
        switchField(QStringLiteral("track_expiry_date"), &S::suivrePeremption, &S::setSuivrePeremption, body, "suivrePeremption");
    l->addWidget(shown_[QStringLiteral("suivre_peremption")]);
    auto* fields = new QWidget(body);
    fields->setObjectName(QStringLiteral("stockFields"));
    auto* fl = new QBoxLayout(QBoxLayout::LeftToRight, fields);
    pairedRows_.push_back(fl);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(16);
    lineField(S::stock, QStringLiteral("initial_stock"), fields);
    lineField(S::seuilCritique, QStringLiteral("critical_stock_threshold"), fields);
    fl->addWidget(boxes_[S::stock], 1);
    fl->addWidget(boxes_[S::seuilCritique], 1);
    shown_[S::stock] = boxes_[S::stock];
    shown_[S::seuilCritique] = boxes_[S::seuilCritique];
    l->addWidget(fields);
    QWidget* card = sectionCard(QStringLiteral("inventory"), QStringLiteral("stock"), body, "stockCard");
    // The whole card is filed too: the state can hide the stock section as one piece, or single
    // fields inside it.
    shown_[QStringLiteral("stockCard")] = card;
    return card;
}

// Creates only the options the shop's traits call for. An option left out has no widget, so
// refresh() has nothing to update for it and the page never changes its value in the state.
QWidget* ProduitEditorPage::optionsSection() {
    const EditorRules::ShopTraits& shop = state_->traits();
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    if (shop.showsMessages()) {
        auto* r = row();
        r->addWidget(switchField(QStringLiteral("include_in_messages_required"), &S::sendSms, &S::setSendSms, body, "sendSms"), 1);
        r->addWidget(switchField(QStringLiteral("include_price_in_messages_required"), &S::includePrice, &S::setIncludePrice,
                                 body, "includePrice"), 1);
        l->addLayout(r);
    }
    if (shop.cargo)
        l->addWidget(switchField(QStringLiteral("cargo_tariff_per_kg"), &S::tarifAuPoids, &S::setTarifAuPoids, body, "tarifAuPoids"));
    l->addWidget(switchField(QStringLiteral("visible_en_ligne"), &S::publieEnLigne, &S::setPublieEnLigne, body, "publieEnLigne"));
    if (shop.showsRoleCadeau()) {
        role_ = new QComboBox(body);
        role_->setObjectName(S::roleCadeau);
        role_->setMinimumHeight(44);
        for (const auto& [value, key] : std::vector<std::pair<QString, QString>>{
                 {QString(), QStringLiteral("cadeau_role_none")}, {QStringLiteral("base"), QStringLiteral("cadeau_role_base")},
                 {QStringLiteral("composant"), QStringLiteral("cadeau_role_composant")},
                 {QStringLiteral("emballage"), QStringLiteral("cadeau_role_emballage")}})
            role_->addItem(T(key), value);
        // The stored value is matched against the item data, not the visible text: composant gives
        // index 2. An unknown value gives -1 and is shown as the first entry, without being
        // written back to the state.
        role_->setCurrentIndex(std::max(0, role_->findData(state_->text(S::roleCadeau))));
        connect(role_, qOverload<int>(&QComboBox::activated), this,
                [this](int i) { state_->setText(S::roleCadeau, role_->itemData(i).toString()); });
        l->addWidget(new FieldBox(T("cadeau_role_label"), role_, FieldBox::Look::Module, body));
    }
    if (shop.hospitality || shop.vat) {
        auto* r = row();
        if (shop.hospitality)
            r->addWidget(switchField(QStringLiteral("must_go_to_kitchen_required"), &S::passageCuisine, &S::setPassageCuisine,
                                     body, "passageCuisine"), 1);
        if (shop.vat) r->addWidget(switchField(QStringLiteral("TVA"), &S::tva, &S::setTva, body, "tva"), 1);
        l->addLayout(r);
    }
    return sectionCard(QStringLiteral("tune"), QStringLiteral("additional_options"), body, "optionsCard");
}

// The picture, its button and its veil share one grid cell, but only the parts that stay are made
// here. refreshPicture() supplies the picture and puts all three into the grid.
QWidget* ProduitEditorPage::sidePanel() {
    auto* panel = new QWidget(content_);
    panel->setObjectName(QStringLiteral("editorSidePanel"));
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(16);
    sideHeader_ = header();
    l->addWidget(sideHeader_);
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    pictureHost_ = new QWidget(body);
    pictureHost_->setObjectName(QStringLiteral("pictureBox"));
    pictureHost_->setCursor(Qt::PointingHandCursor);
    auto* stack = new QGridLayout(pictureHost_);
    stack->setContentsMargins(0, 0, 0, 0);
    veil_ = new QWidget(pictureHost_);
    veil_->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(veil_, "veil");
    auto* vl = new QVBoxLayout(veil_);
    vl->addWidget(new Spinner(32, 3, Qt::white, veil_), 0, Qt::AlignCenter);
    pill_ = new QPushButton(Icons::icon(QStringLiteral("photo_camera"), Qt::white, 18), T("choose_source"), pictureHost_);
    pill_->setObjectName(QStringLiteral("choosePicture"));
    Theme::setLook(pill_, "overlayPill");
    connect(static_cast<QPushButton*>(pill_), &QPushButton::clicked, this, [this] {
        runInBackground([](QPointer<ProduitEditorPage> self) -> QCoro::Task<void> {
            if (!self) co_return;
            // Asks for the source, then hands it to the picture's state. Nothing follows the first
            // wait when the user has cancelled or the page has closed.
            auto chooser = EditorSheets::chooseSource(self->state_->picture().cameraOffered(), self);
            const auto source = co_await chooser;
            if (!self || !source) co_return;
            auto select = self->state_->picture().selectImage(*source);
            co_await select;
        }(this));
    });
    bl->addWidget(pictureHost_);
    l->addWidget(sectionCard(QStringLiteral("store"), QStringLiteral("photo"), body, "photoCard"));
    // The assistant's buttons go here when the enterprise has the module; empty, it takes no room.
    assistantSlot_ = new QWidget(panel);
    assistantSlot_->setObjectName(QStringLiteral("assistantSlot"));
    auto* al = new QVBoxLayout(assistantSlot_);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(10);
    assistantSlot_->hide();
    l->addWidget(assistantSlot_);
    l->addStretch(1);
    return panel;
}

// Chooses between two columns and, below the tablet width, a single stack; it does the work only
// on the first call or when that choice changes. A width of 0 counts as wide.
void ProduitEditorPage::relayout() {
    const bool stacked = width() > 0 && width() < Breakpoints::tablet;
    if (laidOut_ && stacked == stacked_) return;
    laidOut_ = true;
    stacked_ = stacked;
    // A widget accepts no second layout while it has one. Deleting the layout leaves its widgets
    // in place as children of content_, ready for the new one.
    delete content_->layout();
    QBoxLayout* l = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(content_)) : new QHBoxLayout(content_);
    l->setContentsMargins(stacked ? 12 : 24, 16, stacked ? 12 : 24, 24);
    l->setSpacing(16);
    if (stacked) {
        l->addWidget(side_);
        l->addWidget(formColumn_);
    } else {
        // Stretch 7 to 4: content 1164 px wide has 1100 left after margins and spacing, which
        // gives about 700 for the form and 400 for the side panel.
        l->addWidget(formColumn_, 7, Qt::AlignTop);
        l->addWidget(side_, 4, Qt::AlignTop);
    }
    // Paired fields share a row only where both labels fit.
    for (QBoxLayout* pair : pairedRows_) pair->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    formHeader_->setVisible(!stacked);
    sideHeader_->setVisible(stacked);
    pictureHost_->setFixedHeight(stacked ? 220 : 360);
}

void ProduitEditorPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Writes the state into the widgets and may run while the user is typing, so texts and switches
// are written only where they differ. An equal text left alone keeps its cursor and selection;
// setText() would move the cursor to the end.
void ProduitEditorPage::refresh() {
    S& s = *state_;
    for (auto& [field, edit] : edits_)
        if (edit->text() != s.text(field)) edit->setText(s.text(field));
    for (auto& [field, box] : boxes_) box->setError(s.fieldError(field));
    if (description_->toPlainText() != s.text(S::description)) description_->setPlainText(s.text(S::description));
    if (role_) role_->setCurrentIndex(std::max(0, role_->findData(s.text(S::roleCadeau))));
    for (auto& [sw, get] : switches_)
        if (sw->isChecked() != (s.*get)()) sw->setChecked((s.*get)());
    shown_[S::prixAchat]->setVisible(s.showPurchasePrice());
    shown_[QStringLiteral("stockCard")]->setVisible(s.showStockSection());
    shown_[QStringLiteral("suivre_peremption")]->setVisible(s.showExpirySwitch());
    shown_[S::stock]->setVisible(s.showInitialStock());
    shown_[S::seuilCritique]->setVisible(s.showCriticalThreshold());
    refreshCategories();
    chooserBox_->setError(s.fieldError(S::categorie));
    refreshChips();
    refreshPicture();
    refreshSaleUnits();
}

QWidget* ProduitEditorPage::saleUnitsSection() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    savedNote_ = new QLabel(body);
    savedNote_->setObjectName(QStringLiteral("produitEnregistre"));
    // Plain text, because the label includes the product's name: characters that look like markup
    // must appear as typed.
    savedNote_->setTextFormat(Qt::PlainText);
    savedNote_->setWordWrap(true);
    Theme::setText(savedNote_, Theme::tokens().type.body, 700, Theme::Tone::success);
    l->addWidget(savedNote_);
    saleUnitsText_ = new QLabel(body);
    saleUnitsText_->setObjectName(QStringLiteral("saleUnitsText"));
    saleUnitsText_->setTextFormat(Qt::PlainText);
    saleUnitsText_->setWordWrap(true);
    Theme::setText(saleUnitsText_, Theme::tokens().type.small, 500, Theme::Tone::slate);
    l->addWidget(saleUnitsText_);
    saleUnitsButton_ = new QPushButton(Icons::icon(QStringLiteral("layers"), Theme::brand, 18), T("manage_sale_units"), body);
    saleUnitsButton_->setObjectName(QStringLiteral("openSaleUnits"));
    Theme::setLook(saleUnitsButton_, "outlined");
    S* st = state_.get();
    connect(saleUnitsButton_, &QPushButton::clicked, this, [st] { st->openSaleUnits(); });
    l->addWidget(saleUnitsButton_, 0, Qt::AlignLeft);
    return sectionCard(QStringLiteral("layers"), QStringLiteral("sale_units"), body, "saleUnitsCard");
}

// Shows two separate answers of the state: a saved product appears as a note, and a target product
// enables the button. With no target the text says the sale units come after the save, and the
// button is disabled.
void ProduitEditorPage::refreshSaleUnits() {
    const std::optional<Produit>& saved = state_->saved();
    savedNote_->setVisible(saved.has_value());
    if (saved) savedNote_->setText(trParams(QStringLiteral("product_saved_named"), {{QStringLiteral("nom"), saved->nom}}));
    const std::optional<ProduitDetailArgs> target = state_->saleUnitsTarget();
    saleUnitsText_->setText(target ? trParams(QStringLiteral("sale_units_of"), {{QStringLiteral("nom"), target->produit.nom}})
                                   : T("sale_units_after_save"));
    saleUnitsButton_->setEnabled(target.has_value());
}

// Maps a refused field to its input and its box. The category's combo box is filed in neither map,
// so it is handled first. A field without an input there, such as the description, leaves the page
// where it is.
void ProduitEditorPage::showFieldInError(const QString& field) {
    QWidget* input = field == S::categorie ? static_cast<QWidget*>(chooser_) : nullptr;
    QWidget* box = field == S::categorie ? static_cast<QWidget*>(chooserBox_) : nullptr;
    if (const auto it = edits_.find(field); it != edits_.end()) input = it->second;
    if (const auto it = boxes_.find(field); it != boxes_.end()) box = it->second;
    if (!input || !box) return;
    // The box holds the label above and the error below: all of it comes into view.
    scroll_->ensureWidgetVisible(box, 0, 24);
    input->setFocus(Qt::OtherFocusReason);
}

void ProduitEditorPage::refreshCategories() {
    QStringList values;
    const auto entries = state_->categories().entries();
    for (const auto& e : entries) values.append(e.value);
    // The combo box is refilled only when the values differ, so a refresh during typing elsewhere
    // does not rebuild it. chooserValues_ and the items change together, which the index lookups
    // rely on.
    if (values != chooserValues_) {
        chooserValues_ = values;
        chooser_->clear();
        for (const auto& e : entries) {
            if (e.create) {
                chooser_->addItem(Icons::icon(QStringLiteral("add"), Theme::brand, 18), e.text, e.value);
                // Index 0 is right as long as the create entry comes first in the list.
                chooser_->setItemData(0, Theme::brand, Qt::ForegroundRole);
            } else {
                chooser_->addItem(e.text, e.value);
            }
        }
    }
    const auto value = state_->categories().chooserValue();
    // Needed after each refill, as filling an empty combo box can select its first entry by
    // itself. No choice, or a value missing from the list, gives -1 and nothing is selected.
    chooser_->setCurrentIndex(value ? chooserValues_.indexOf(*value) : -1);
    if (!value) chooser_->setPlaceholderText(T("category"));
}

void ProduitEditorPage::refreshChips() {
    if (chipsShown_ == state_->barcodes().codes()) return;
    chipsShown_ = state_->barcodes().codes();
    QLayout* flow = chips_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < chipsShown_.size(); ++i) {
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("barcodeChip"));
        Theme::setLook(chip, "tile");
        auto* r = row(6);
        r->setContentsMargins(8, 6, 6, 6);
        chip->setLayout(r);
        auto* bars = new QLabel(chip);
        // A code for which no Code 128 image can be made is shown as text. The bars are stretched
        // to 100 by 50 px, whatever the length of the code.
        if (const auto image = code128Image(chipsShown_.at(i)))
            bars->setPixmap(QPixmap::fromImage(image->scaled(100, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        else
            bars->setText(chipsShown_.at(i));
        r->addWidget(bars);
        auto* close = new QToolButton(chip);
        close->setObjectName(QStringLiteral("removeBarcode"));
        close->setToolTip(T("delete_barcode"));
        close->setIcon(Icons::icon(QStringLiteral("close"), Qt::white, 14));
        close->setFixedSize(22, 22);
        Theme::setLook(close, "dangerDot");
        // The position is captured, not the code. It stays right because a change in the codes
        // rebuilds the chips: after the second of three goes, the third chip is made anew with
        // index 1.
        connect(close, &QToolButton::clicked, this, [this, i] {
            runInBackground([](QPointer<ProduitEditorPage> self, int at) -> QCoro::Task<void> {
                if (self) co_await self->state_->barcodes().confirmRemove(at);
            }(this, i));
        });
        r->addWidget(close, 0, Qt::AlignTop);
        flow->addWidget(chip);
    }
}

void ProduitEditorPage::refreshPicture() {
    // Follows the upload at every refresh, before the early return below: an upload can start or
    // end without the shown picture changing.
    veil_->setVisible(state_->picture().imageUploading());
    pill_->setVisible(!state_->picture().imageUploading());
    const QString source = state_->picture().shownImage();
    if (source == pictureShown_) return;
    pictureShown_ = source;
    auto* grid = static_cast<QGridLayout*>(pictureHost_->layout());
    // The cell holds three items, and the lookup returns the first. The picture is added before
    // the veil and the button, so it is the one found; the test keeps those two from being
    // deleted. On the first call the cell is empty.
    if (QLayoutItem* old = grid->itemAtPosition(0, 0)) {
        if (old->widget() != veil_ && old->widget() != pill_) {
            QWidget* w = old->widget();
            grid->removeWidget(w);
            delete w;
        }
    }
    QWidget* picture = nullptr;
    if (isLocalFile(source)) {
        auto* label = new QLabel(pictureHost_);
        label->setObjectName(QStringLiteral("pickedPicture"));
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(QPixmap(source).scaled(360, 360, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        label->setScaledContents(true);
        picture = label;
    } else {
        picture = createImageContainer(images_, Qt::KeepAspectRatioByExpanding,
                                       source == ProduitDefaults::placeholderImage ? std::nullopt : std::optional<QString>(source),
                                       std::nullopt, std::nullopt, pictureHost_);
    }
    grid->addWidget(picture, 0, 0);
    // Adding a widget the layout already holds moves it, so this also restores the order of the
    // three items.
    grid->addWidget(veil_, 0, 0);
    grid->addWidget(pill_, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    // A new picture is created last and would lie on top. Raised in this order, the veil covers
    // the picture and the button stays above both.
    veil_->raise();
    pill_->raise();
}

// ---- Ports

QCoro::Task<bool> ProduitEditorPage::confirm(QString title, QString message) {
    co_return co_await MessageBox::ask(std::move(message), std::move(title), this);
}

QCoro::Task<std::optional<ProduitDuplicateAction>> ProduitEditorPage::askDuplicate(Produit existing, docdb::Map incoming) {
    // The sheet gets the barcodes as a plain list beside the full map. Entries that are not
    // strings are skipped.
    QStringList codes;
    for (const docdb::Value& v : incoming.value(ProduitKeys::codeBarres).toArray())
        if (v.isString()) codes.append(v.toString());
    auto sheet = EditorSheets::showProductDuplicateMergeSheet(images_, state_->boutique(), existing, codes, incoming, this);
    co_return co_await sheet;
}

QCoro::Task<std::optional<Categorie>> ProduitEditorPage::createCategory() {
    // Takes the focus off the form, so typing does not go on in a field behind the sheet.
    if (QWidget* f = focusWidget()) f->clearFocus();
    auto sheet = EditorSheets::showCreateCategorySheet(state_->sources().session, state_->sources().guard, state_->sources().db, state_->boutique(), toasts_, this);
    co_return co_await sheet;
}

QCoro::Task<std::optional<QString>> ProduitEditorPage::takePhoto() {
    auto still = CameraStill::take(this);
    co_return co_await still;
}

bool ProduitEditorPage::hasCamera() const { return CameraStill::available(); }

QCoro::Task<std::optional<AiAssistOptions>> ProduitEditorPage::askAiOptions(bool hasPicture) {
    if (QWidget* f = focusWidget()) f->clearFocus();
    auto sheet = AiAssistSheets::askOptions(hasPicture, this);
    co_return co_await sheet;
}

void registerProductEditorRoutes(CatalogueSources sources, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker,
                                 std::function<bool(const Boutique&)> productAiOn, BarcodeWedgeFilter* scanner) {
    // Both routes below share this factory. The sources are copied into it, but images, toasts,
    // picker and scanner are held by reference or pointer and must live as long as the routes.
    const auto open = [sources, &images, &toasts, &picker, productAiOn, scanner](ProduitEditorArgs args, Navigator& nav) -> QWidget* {
        // Overwrites whatever the caller put in args. An empty productAiOn function counts as off
        // and is not called.
        args.productAi = productAiOn && productAiOn(args.boutique);
        return new ProduitEditorPage(std::move(args), nav, sources, images, toasts, picker, scanner);
    };
    RoutePages<ProduitEditorArgs>::add(open);
    // The map form is for arguments that arrive as plain data; if they do not parse, no page is
    // created and the route yields null.
    RouteTable::add(ProduitEditorArgs::route, [open](const docdb::Map& args, Navigator& nav) -> QWidget* {
        auto parsed = ProduitEditorArgs::fromMap(args);
        return parsed ? open(std::move(*parsed), nav) : nullptr;
    });
}
