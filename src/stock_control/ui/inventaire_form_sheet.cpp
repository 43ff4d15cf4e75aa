/*
 * Builds the two bottom sheets through which a stock count is typed. openChoice creates an
 * InventaireFormState, and its view writes the place, products and note into it and redraws on its
 * changed signal. When next() refuses nothing, the state is handed on to openQuantities, which
 * builds a card per chosen product whose fields write counts back and whose difference lines
 * follow the state's signals. Saving takes a submission from the state and passes it to the page.
 * The state has one owner sheet at a time, so the order of reparenting and closing matters.
 */
#include "stock_control/ui/inventaire_form_sheet.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "stock/ui/mouvement_produit_picker.h"
#include "stock_control/inventaire_form_state.h"
#include "stock_control/inventaire_page_state.h"
#include "stock_control/ui/inventaire_detail_view.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString ifsText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Measures the whole window holding the host, not the host itself, at a density of 1.0. A null
// host counts as not a phone, so the wider desktop form is the fallback.
bool ifsPhone(const QWidget* host) {
    const QWidget* w = host ? host->window() : nullptr;
    return w && isMobile(ScreenMetrics{QSizeF(w->size()), 1.0});
}

QLabel* ifsLabel(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    // Product names and descriptions pass through here, so plain text is forced: a name holding
    // angle brackets shows as typed instead of being read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(Theme::font(size, weight));
    Theme::setTone(l, tone);
    return l;
}

QToolButton* ifsIconButton(const QString& icon, const QString& tooltip, const char* name, std::function<void()> onTap) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(Icons::icon(icon, Theme::slate, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // The button is its own connection context, so the callback goes away with it. Callbacks that
    // reach a sheet still have to guard that sheet themselves.
    QObject::connect(b, &QToolButton::clicked, b, [onTap = std::move(onTap)] { guardedTap(onTap); });
    return b;
}

// The header row: an icon, the title, the header's own buttons and the close button.
QWidget* ifsHeader(const QString& icon, const QString& title, const QList<QWidget*>& buttons, std::function<void()> onClose) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("inventaireFormHeader"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(Icons::label(icon, Theme::brand, 26, bar));
    QLabel* t = ifsLabel(title, 18, 800, Theme::Tone::ink, bar);
    t->setObjectName(QStringLiteral("inventaireFormTitle"));
    row->addWidget(t, 1);
    // These buttons are made without a parent; adding them to the bar's layout makes the bar their
    // owner.
    for (QWidget* b : buttons) row->addWidget(b);
    row->addWidget(ifsIconButton(QStringLiteral("close"), ifsText("close"), "inventaireFormClose", std::move(onClose)));
    return bar;
}

// The first sheet's body: the place, the picker over it and the note.
class InventaireChoiceView : public QWidget {
public:
    InventaireChoiceView(const InventaireFormSheet::Context& context, InventaireFormState* state, QWidget* parent)
        : QWidget(parent), context_(context), state_(state) {
        setObjectName(QStringLiteral("inventaireChoice"));
        auto* root = new QVBoxLayout(this);
        root->setContentsMargins(16, 0, 16, 0);
        root->setSpacing(8);
        root->addWidget(ifsLabel(ifsText("inventory_location"), 14, 700, Theme::Tone::ink, this));
        chips_ = new QHBoxLayout;
        chips_->setSpacing(8);
        root->addLayout(chips_);
        warehouse_ = new QComboBox(this);
        warehouse_->setObjectName(QStringLiteral("inventaireWarehouse"));
        warehouse_->setPlaceholderText(ifsText("select_warehouse"));
        // activated fires on a user's pick alone, so the setCurrentIndex call in refresh() does
        // not come back here as a new choice.
        connect(warehouse_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
            if (i >= 0) state_->chooseEntrepot(warehouse_->itemData(i).toString());
        });
        warehouseBox_ = new QWidget(this);
        auto* wl = new QVBoxLayout(warehouseBox_);
        wl->setContentsMargins(0, 0, 0, 0);
        wl->setSpacing(2);
        QLabel* wLabel = ifsLabel(ifsText("select_warehouse"), 12, 600, Theme::Tone::slate, warehouseBox_);
        Theme::setLook(wLabel, "fieldLabel");
        wl->addWidget(wLabel);
        wl->addWidget(warehouse_);
        root->addWidget(warehouseBox_);
        pickerHost_ = new QVBoxLayout;
        pickerHost_->setContentsMargins(0, 0, 0, 0);
        root->addLayout(pickerHost_, 1);
        root->addWidget(ifsLabel(ifsText("comment"), 12, 600, Theme::Tone::slate, this));
        note_ = new QPlainTextEdit(this);
        note_->setObjectName(QStringLiteral("note"));
        note_->setPlaceholderText(ifsText("comment"));
        // Room for two lines of text plus 18 pixels for the frame and margins: a line spacing of
        // 16 gives a height of 50.
        note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 18);
        // The note flows one way, from the field to the state. refresh() does not write it back,
        // which keeps the cursor in place while typing.
        connect(note_, &QPlainTextEdit::textChanged, this, [this] { state_->setNote(note_->toPlainText()); });
        root->addWidget(note_);
        connect(state_, &InventaireFormState::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    // Brings the view in line with the state, once at construction and again on each changed
    // signal. Chips are rebuilt each time, while the picker is kept as long as the place is the
    // same, because replacing it would lose whatever the user is doing in it.
    void refresh() {
        // The chips follow the mode; the shop without a warehouse shows only the shop floor.
        clearLayout(chips_);
        const bool rayon = state_->mode() == InventaireFormState::Mode::rayon;
        auto* floor = new Chip(ifsText("location_rayon"), rayon);
        floor->setObjectName(QStringLiteral("inventaireChipRayon"));
        connect(floor, &Chip::clicked, this, [this] { state_->chooseRayon(); });
        chips_->addWidget(floor);
        if (state_->offersEntrepot()) {
            auto* depot = new Chip(ifsText("location_entrepot"), !rayon);
            depot->setObjectName(QStringLiteral("inventaireChipEntrepot"));
            connect(depot, &Chip::clicked, this, [this] { state_->chooseEntrepotMode(); });
            chips_->addWidget(depot);
        }
        chips_->addStretch(1);
        warehouseBox_->setVisible(!rayon);
        // Refilled when the number of entries differs, as when the warehouses arrive after the
        // sheet has opened: 0 entries against 3 warehouses triggers it, and later refreshes with 3
        // against 3 leave the list alone.
        if (warehouse_->count() != int(state_->entrepots().size())) {
            warehouse_->clear();
            for (const Entrepot& e : state_->entrepots()) warehouse_->addItem(e.nom, e.id);
        }
        // With no warehouse chosen the index is -1, which shows the placeholder. findData also
        // gives -1 for an id that is not in the list, so an id set before the warehouses load
        // shows the placeholder too.
        warehouse_->setCurrentIndex(state_->entrepotId() ? warehouse_->findData(*state_->entrepotId()) : -1);
        const EmplacementStock at = state_->pickerLocation();
        // The place is reduced to one comparable string, the location type followed by the
        // warehouse id, or by nothing when there is none. Two warehouses of the same type
        // therefore still count as different places.
        const QString place = at.type + at.entrepotId.value_or(QString());
        if (picker_ && place == pickerPlace_) {
            // The picker's own edits reach the state through its callback and may lead back here.
            // The sizes then already agree, so the selection is not pushed into the picker that
            // has just reported it.
            if (picker_->selection().size() != state_->produits().size()) picker_->setSelection(state_->produits());
            return;
        }
        // The picker reads its quantities at one place: another place is another picker.
        if (picker_) picker_->deleteLater();
        // The former picker is released with deleteLater, since this refresh may be running inside
        // one of its own callbacks. The key is stored with the new picker so that the next refresh
        // at the same place keeps it.
        pickerPlace_ = place;
        // The callback is held by the picker, so it checks a guarded pointer instead of trusting
        // that the state is still there.
        QPointer<InventaireFormState> st(state_);
        picker_ = new MouvementProduitPicker(
            context_.stock, context_.toasts, state_->shop(), state_->produits(),
            [st](std::vector<Produit> next) {
                if (st) st->setProduits(std::move(next));
            },
            at, context_.scanner);
        picker_->setObjectName(QStringLiteral("inventairePicker"));
        pickerHost_->addWidget(picker_, 1);
    }

    InventaireFormSheet::Context context_;
    // Not owned here. The state starts as a child of the choice sheet and moves to the quantities
    // sheet, so this view must not delete it.
    InventaireFormState* state_;
    QHBoxLayout* chips_ = nullptr;
    QWidget* warehouseBox_ = nullptr;
    QComboBox* warehouse_ = nullptr;
    QVBoxLayout* pickerHost_ = nullptr;
    MouvementProduitPicker* picker_ = nullptr;
    QString pickerPlace_;
    QPlainTextEdit* note_ = nullptr;
};

// One count field: a box that opens the keypad on a phone, else a centred numeric field.
QWidget* ifsCountField(InventaireFormState* state, const InventaireFormState::Champ& champ, bool phone, QWidget* host) {
    QPointer<InventaireFormState> st(state);
    if (phone) {
        auto* box = new QPushButton(state->champ(champ.key));
        box->setObjectName(QStringLiteral("inventaireChamp_") + champ.key);
        box->setFixedWidth(100);
        Theme::setLook(box, "outlined");
        QPointer<QPushButton> shown(box);
        QObject::connect(box, &QPushButton::clicked, box, [st, shown, champ, host] {
            // The lambda captures nothing and takes its values as parameters, because a coroutine
            // copies parameters into its own frame. Captures would live in the temporary lambda,
            // which is gone by the time the keypad answers.
            runInBackground([](QPointer<InventaireFormState> st, QPointer<QPushButton> shown, QString key,
                               QCoro::Task<qint64> asking) -> QCoro::Task<void> {
                const qint64 n = co_await asking;
                // The sheet can close while the keypad is open, so both pointers are checked again
                // after the wait: without the state the number is dropped, and without the button
                // it is stored but not shown.
                if (!st) co_return;
                st->setChamp(key, n);
                // The text is read back from the state rather than formatted from n, so the box
                // shows what was actually stored.
                if (shown) shown->setText(st->champ(key));
            }(st, shown, champ.key, KeyPad::dorvikKeyPad(KeyPadState::Options{champ.keypadTitle}, host)));
        });
        return box;
    }
    auto* edit = new QLineEdit(state->champ(champ.key));
    edit->setObjectName(QStringLiteral("inventaireChamp_") + champ.key);
    edit->setFixedWidth(100);
    edit->setAlignment(Qt::AlignCenter);
    // Accepts an empty field or up to nine digits, with no sign or separator. The largest entry is
    // 999999999, and a tenth digit is refused as it is typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [st, key = champ.key](const QString& t) {
        if (st) st->setChamp(key, t);
    });
    return edit;
}

// Builds one product's card: picture, name, description, current stock, difference, then a field
// per entry of champsOf(p). The card is built once, and afterwards the stock and difference labels
// update themselves from the state's signals. The state is captured as a plain pointer, so it has
// to live as long as the card can receive signals.
QWidget* ifsProductCard(InventaireFormState* state, const Produit& p, bool phone, ProduitImageLoader& images, QWidget* host) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("inventaireProduit"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 10, 14, 12));
    v->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const QString image = p.image.trimmed();
    // A blank image is passed as no image at all, so a string of spaces is not handed on as
    // something to load.
    top->addWidget(new ProduitImageBox(images, Qt::KeepAspectRatioByExpanding, image.isEmpty() ? std::nullopt : std::optional(image), 48, 48, card),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ifsLabel(p.nom, 15, 700, Theme::Tone::ink, card));
    if (p.description && !p.description->trimmed().isEmpty()) texts->addWidget(ifsLabel(*p.description, 13, 400, Theme::Tone::slate, card));
    QLabel* stock = ifsLabel(QString(), 13, 600, Theme::Tone::slate, card);
    stock->setObjectName(QStringLiteral("inventaireStockActuel"));
    // Copies the id instead of keeping p, which is a reference the caller need not keep alive once
    // the card is built. The difference closure below copies the whole product for the same
    // reason.
    const auto showStock = [state, stock, id = p.id] {
        const std::optional<qint64> n = state->stockActuel(id);
        // An unknown stock shows an ellipsis in the neutral tone, distinct from a known 0, which
        // shows as a number. Once known, stockLow decides between the error and success tones.
        stock->setText(T("inventory_current_stock") + QStringLiteral(": ") + (n ? QString::number(*n) : QStringLiteral("…")));
        Theme::setTone(stock, !n ? Theme::Tone::slate : InventaireFormState::stockLow(*n) ? Theme::Tone::error : Theme::Tone::success);
    };
    showStock();
    QObject::connect(state, &InventaireFormState::stocksChanged, stock, showStock);
    texts->addWidget(stock);
    // What the fields count against it, following each key typed.
    QLabel* ecart = ifsLabel(QString(), 13, 700, Theme::Tone::muted, card);
    ecart->setObjectName(QStringLiteral("inventaireEcart"));
    const auto showEcart = [state, p, ecart] {
        const InventairePresentation::Ecart e = state->ecart(p);
        ecart->setText(InventairePresentation::ecartLine(ifsText("inventaire_ecart"), e, state->shop().devise));
        Theme::setTone(ecart, InventaireDetailView::ecartTone(e));
    };
    showEcart();
    // The difference depends on both the typed counts and the current stock, so it listens to both
    // signals. Dropping the second would leave it stale when a stock figure arrives after the card
    // is drawn.
    QObject::connect(state, &InventaireFormState::changed, ecart, showEcart);
    QObject::connect(state, &InventaireFormState::stocksChanged, ecart, showEcart);
    texts->addWidget(ecart);
    top->addLayout(texts, 1);
    v->addLayout(top);
    const std::vector<InventaireFormState::Champ> champs = InventaireFormState::champsOf(p);
    const bool parConditionnement = !p.conditionnements.empty();
    v->addWidget(ifsLabel(parConditionnement ? T("inventory_enter_by_packaging") : T("inventory_new_quantity"), 13,
                          600, Theme::Tone::slateDark, card));
    for (const InventaireFormState::Champ& c : champs) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // A field without a label gets a stretch in its place, so it stays at the right edge,
        // lined up with the labelled ones.
        if (!c.label.isEmpty()) row->addWidget(ifsLabel(c.label, 13, 500, Theme::Tone::slate, card), 1);
        else row->addStretch(1);
        row->addWidget(ifsCountField(state, c, phone, host));
        v->addLayout(row);
    }
    return card;
}
}  // namespace

namespace InventaireFormSheet {

BottomSheet* openChoice(const Context& context, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.92, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("inventaireChoiceSheet"));
    // Parented to the sheet, so dismissing the sheet without going on also discards the state.
    auto* state = new InventaireFormState(context.page.sources(), context.page.shop(), sheet);
    QPointer<BottomSheet> self(sheet);
    QList<QWidget*> buttons;
    // The scan icon needs both a callback to run and a page that allows counting. Tapping it
    // closes this sheet before the scan opens, so the two are not stacked.
    if (context.openScan && context.page.canCount())
        buttons << ifsIconButton(QStringLiteral("qr_code_scanner"), ifsText("inventory_scan"), "inventaireFormScan", [self, open = context.openScan] {
            if (self) self->close();
            open();
        });
    QVBoxLayout* panel = sheet->panelLayout();
    panel->addWidget(HeadingKit::sheetHandle());
    panel->addWidget(ifsHeader(QStringLiteral("inventory"), ifsText("do_inventory"), buttons, [self] {
        if (self) self->close();
    }));
    panel->addWidget(new InventaireChoiceView(context, state, sheet->panel()), 1);
    const bool compact = ifsPhone(host);
    panel->addWidget(CheckoutUiTheme::sheetActions(
        ifsText("cancel"),
        [self] {
            if (self) self->close();
        },
        [self, state, context, host] {
            // A refusal is shown as a message and leaves the sheet open with the entries intact.
            // No value from next() means the choices are accepted.
            if (const std::optional<InventaireFormState::Refusal> refusal = state->next()) {
                MakeForm::errorMessage(context.toasts, refusal->message, refusal->title);
                return;
            }
            // The second sheet takes the choices; this one goes first.
            state->setParent(nullptr);
            // With its parent cleared, the state survives this close. Nothing owns it until
            // openQuantities adopts it on the next line, so no early return may come between the
            // two.
            if (self) self->close();
            openQuantities(context, state, host);
        },
        ifsText("next"), {compact}));
    // Started once the view is already listening to the state. The sheet opens without waiting for
    // the result, and a failure is logged in the background.
    runInBackground(state->loadEntrepots(), logBackgroundFailure(QStringLiteral("inventory warehouses")));
    sheet->open();
    return sheet;
}

BottomSheet* openQuantities(const Context& context, InventaireFormState* state, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.90, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("inventaireQuantitesSheet"));
    // From here the state lives and dies with this sheet, which is why the closures below can hold
    // it as a plain pointer.
    state->setParent(sheet);
    QPointer<BottomSheet> self(sheet);
    const bool phone = ifsPhone(host);
    QVBoxLayout* panel = sheet->panelLayout();
    panel->addWidget(HeadingKit::sheetHandle());
    panel->addWidget(ifsHeader(QStringLiteral("edit_note"), T("inventory_enter_quantities"), {}, [self] {
        if (self) self->close();
    }));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inventaireQuantites"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(12, 4, 12, 12);
    bl->setSpacing(8);
    // The cards are made from the products chosen at this moment; no later change of the selection
    // adds or removes one.
    for (const Produit& p : state->produits()) bl->addWidget(ifsProductCard(state, p, phone, context.stock.images, host));
    bl->addStretch(1);
    QLabel* total = ifsLabel(QString(), 14, 700, Theme::Tone::muted, nullptr);
    total->setContentsMargins(16, 4, 16, 4);
    total->setObjectName(QStringLiteral("inventaireEcartTotal"));
    // Sums up all the products' differences in one line below the scroll area, refreshed by the
    // same two signals as the cards' own lines, so the total and the cards move together.
    const auto showTotal = [state, total] {
        const InventairePresentation::Ecart e = state->ecartTotal();
        total->setText(InventairePresentation::ecartLine(ifsText("inventaire_ecart_total"), e, state->shop().devise));
        Theme::setTone(total, InventaireDetailView::ecartTone(e));
    };
    showTotal();
    QObject::connect(state, &InventaireFormState::changed, total, showTotal);
    QObject::connect(state, &InventaireFormState::stocksChanged, total, showTotal);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("inventaireQuantitesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    panel->addWidget(scroll, 1);
    panel->addWidget(total);
    // Taken as a pointer because the context parameter is only a reference to the caller's object,
    // while the save closure runs later. The page itself must outlive the sheet.
    InventairePageState* page = &context.page;
    // Read once, as the sheet opens. If a save is already running, the save button gets an empty
    // callback and the saving label, so this sheet cannot start a second one.
    const bool busy = page->saving();
    panel->addWidget(CheckoutUiTheme::sheetActions(
        T("cancel"),
        [self] {
            if (self) self->close();
        },
        busy ? std::function<void()>() : [self, state, page] {
            // The submission is copied out before the sheet closes, because the state belongs to
            // the sheet and may go with it.
            const InventaireFormSubmission submission = state->submission();
            if (self) self->close();
            MakeForm::waitWidget(true);
            // The running save is moved into the coroutine's frame, so it stays alive without the
            // sheet. The wait indicator raised just before is taken down once the save finishes.
            runInBackground([](QCoro::Task<bool> saving) -> QCoro::Task<void> {
                co_await saving;
                MakeForm::waitWidget(false);
            }(page->saveInventaire(submission)));
        },
        busy ? T("inventory_saving") : T("inventory_save"), {phone, busy}));
    sheet->open();
    return sheet;
}

}  // namespace InventaireFormSheet
