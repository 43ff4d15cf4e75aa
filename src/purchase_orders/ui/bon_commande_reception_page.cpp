/*
 * Builds the sheet on which a purchase order's goods are received and drives it from a state
 * object that owns the destination, quantities and expense choices. Widgets write user input into
 * that state, and its changed signal brings the switch, the expense panel and the phone quantity
 * buttons back in step. Confirming goes from a check for missing input, through a question, to a
 * background reception whose outcome closes the page or leaves it open with a message. The
 * coroutines at the top may finish after the page is gone, so they hold guarded pointers to the
 * widgets and state they may touch.
 */
#include "purchase_orders/ui/bon_commande_reception_page.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "purchase_orders/bon_commande_reception_state.h"
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers/ui/reception_destination_picker.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kQuantiteWidth = 100;
constexpr int kPictureSide = 60;
constexpr int kSheetMaxWidth = 860;
QString erreurTitle() { return T("error"); }

// The line's picture; the catalogue's glyph where no loader is handed.
QWidget* receptionPicture(QWidget* parent, ProduitImageLoader* images, const QString& image) {
    if (images) {
        // A blank address counts as no picture: an image of "  " trims to an empty string and
        // becomes nullopt, so the box is never given an empty address to load.
        const QString url = image.trimmed();
        auto* box = new ProduitImageBox(*images, Qt::KeepAspectRatioByExpanding, url.isEmpty() ? std::nullopt : std::optional(url),
                                        kPictureSide, kPictureSide, parent);
        box->setObjectName(QStringLiteral("receptionLinePicture"));
        return box;
    }
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("receptionLinePicture"));
    tile->setFixedSize(kPictureSide, kPictureSide);
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Icons::label(QStringLiteral("inventory_2"), Theme::brand, 28, tile), 0, Qt::AlignCenter);
    return tile;
}

// Runs the reception, then tells the page what came of it (when it is still there).
QCoro::Task<void> runReception(QPointer<BonCommandeReceptionState> state, std::function<void(BonCommandeReceptionState::Outcome)> done) {
    if (!state) co_return;
    auto receiving = state->receive();
    // From here on the state is not touched: the outcome is a value kept in the coroutine frame,
    // and the callback checks for itself whether the page is still alive.
    const BonCommandeReceptionState::Outcome out = co_await receiving;
    done(out);
}

// Arguments are taken by value because the coroutine outlives the call that starts it; a reference
// to the caller's local title would dangle once the keypad is awaited. The state is checked again
// after the wait, since the page that owns it can be destroyed while the keypad is up.
QCoro::Task<void> askReceptionQuantite(QPointer<QWidget> host, QPointer<BonCommandeReceptionState> state, QString produitId,
                                       QString title) {
    KeyPadState::Options o;
    o.title = std::move(title);
    auto asking = KeyPad::dorvikKeyPad(o, host);
    const qint64 n = co_await asking;
    if (state) state->setQuantite(produitId, n);
}

}  // namespace

// The state is a child of the page, so it lives as long as the widgets whose callbacks use it. The
// order of the body matters: the widgets come first, then the changed connection, then the first
// fill of lines and expense panel, and the type loading last, so that its result finds everything
// in place.
BonCommandeReceptionPage::BonCommandeReceptionPage(PurchaseOrderSources sources, ToastCenter& toasts,
                                                   BonCommandeReceptionScreen::Args args, Navigator& nav,
                                                   std::function<void(bool)> answer, QWidget* parent)
    : QWidget(parent),
      state_(new BonCommandeReceptionState(sources, args.order, args.shop, args.expense, std::nullopt, this)),
      toasts_(toasts),
      images_(sources.images),
      nav_(nav),
      answer_(std::move(answer)) {
    setObjectName(QStringLiteral("BonCommandeReceptionPage"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(this, "paleBody");
    // On a wide window the sheet keeps a readable width, centred.
    auto* centring = new QHBoxLayout(this);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kSheetMaxWidth);
    // The stretches of 1, 100 and 1 give the column nearly all the width until it reaches its
    // maximum, after which the side stretches share the rest. A 1400 px window leaves 540 px
    // beside the 860 px column, about 270 px on each side.
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(HeadingKit::sheetHandle(this));
    outer->addWidget(HeadingKit::sheetHeader(QStringLiteral("inventory"), QString(), state_->title(), [this] { nav_.back(); }, this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("receptionBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    // The viewport would otherwise fill itself with its own palette colour and hide the page's
    // background behind the scrolled body.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 8, 16, 16);
    bl->setSpacing(12);

    auto* destination = new ReceptionDestinationPickerState(sources.db, sources.session, args.shop, this);
    // Connected before the picker is created, so a destination reported while the picker is being
    // set up already reaches the reception state.
    connect(destination, &ReceptionDestinationPickerState::reported, state_,
            [this](const EmplacementStock& e) { state_->setDestination(e); });
    picker_ = new ReceptionDestinationPicker(destination, body);
    bl->addWidget(picker_);

    QLabel* heading = CheckoutUiTheme::sheetSectionTitle(T("po_confirm_received_quantities"), body);
    heading->setObjectName(QStringLiteral("receptionQuantitiesTitle"));
    bl->addWidget(heading);
    lines_ = new QWidget(body);
    linesLayout_ = new QVBoxLayout(lines_);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(8);
    bl->addWidget(lines_);

    auto* rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    rule->setObjectName(QStringLiteral("receptionDivider"));
    Theme::setLook(rule, "rule");
    bl->addWidget(rule);
    auto* toggleRow = new QWidget(body);
    toggleRow->setObjectName(QStringLiteral("receptionExpenseSwitch"));
    auto* tl = new QHBoxLayout(toggleRow);
    tl->setContentsMargins(0, 0, 0, 0);
    QLabel* toggleLabel = HeadingKit::label(T("register_as_expense"), CheckoutUiTheme::title(15), toggleRow);
    toggleLabel->setWordWrap(true);
    tl->addWidget(toggleLabel, 1);
    auto* toggle = new SwitchButton(QString(), toggleRow);
    toggle->setObjectName(QStringLiteral("register_as_expense"));
    toggle->setChecked(state_->depenseOn());
    connect(toggle, &SwitchButton::toggled, state_, [this](bool on) { state_->setDepenseOn(on); });
    tl->addWidget(toggle);
    bl->addWidget(toggleRow);
    expense_ = new QWidget(body);
    expenseLayout_ = new QVBoxLayout(expense_);
    expenseLayout_->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(expense_);
    // Takes up the spare height when the body is shorter than the scroll area, keeping the
    // sections together at the top.
    bl->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    outer->addWidget(CheckoutUiTheme::sheetActions(T("cancel"), [this] { nav_.back(); }, [this] { confirm(); },
                                                   T("po_confirm_reception"), {.compact = mobile()}));

    // The switch and the panel follow the state; a reload that brings types shows them.
    connect(state_, &BonCommandeReceptionState::changed, this, [this, toggle] {
        if (toggle->isChecked() != state_->depenseOn()) {
            // Signals are blocked because this only mirrors the state; a toggled signal here would
            // call setDepenseOn again from inside the state's own change notification.
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(state_->depenseOn());
        }
        // The panel's last build is remembered in two dynamic properties, and it is rebuilt only
        // when visibility or the number of types differs. With the panel shown and 0 types
        // recorded, a load that brings 3 triggers a rebuild, while picking a source or type
        // changes neither value and leaves the combo box in use alone.
        const bool shown = expense_->property("shown").toBool();
        if (shown != state_->depenseOn() || (shown && expense_->property("types").toInt() != int(state_->types().size())))
            rebuildExpense();
    });
    rebuildLines();
    rebuildExpense();
    runInBackground(state_->loadTypes(), logBackgroundFailure(QStringLiteral("reception expense types")));
}

// Measures the whole window rather than this page or its width-limited column, so the layout
// choice follows the device or window size.
bool BonCommandeReceptionPage::mobile() const {
    const QWidget* w = window();
    return isMobile(ScreenMetrics{QSizeF(w ? w->size() : size()), 1.0});
}

void BonCommandeReceptionPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rebuilds only when the window crosses between the phone and wide layouts. Doing it on every
    // resize step would replace the field being typed in.
    if (mobile() != linesMobile_) rebuildLines();
}

// Recreates the cards from the state, which holds the quantities, so entered values survive a
// switch of layout. The layout in use is recorded first because the resize handler compares
// against it.
void BonCommandeReceptionPage::rebuildLines() {
    linesMobile_ = mobile();
    clearLayout(linesLayout_);
    for (const BonCommandeReceptionState::Ligne& ligne : state_->lignes()) {
        Card* card = CheckoutUiTheme::card();
        card->setObjectName(QStringLiteral("receptionLine"));
        auto* l = new QHBoxLayout(card);
        const QMargins sm = Card::shadowMargins();
        // The card's margins include room for its shadow, so the 10 px of padding is added on top
        // of that.
        l->setContentsMargins(sm.left() + 10, sm.top() + 10, sm.right() + 10, sm.bottom() + 10);
        l->setSpacing(12);
        l->addWidget(receptionPicture(card, images_, ligne.image));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel* nom = HeadingKit::label(ligne.nom, CheckoutUiTheme::title(15), card);
        nom->setWordWrap(true);
        texts->addWidget(nom);
        texts->addWidget(HeadingKit::label(AppTranslations::trParams(QStringLiteral("po_ordered_count"), {{QStringLiteral("count"), QString::number(ligne.commande)}}), CheckoutUiTheme::subtitle(13), card));
        l->addLayout(texts, 1);
        const QString id = ligne.produitId;
        // No value and zero are different: a quantity of 0 shows as "0", while an unset one shows
        // the prompt on the phone button or an empty field on a wide window.
        const std::optional<qint64> q = state_->quantite(id);
        if (linesMobile_) {
            auto* box = new QPushButton(q ? QString::number(*q) : T("enter_value"), card);
            box->setObjectName(QStringLiteral("receptionQuantity_") + id);
            box->setFixedWidth(kQuantiteWidth);
            box->setMinimumHeight(44);
            Theme::setLook(box, "well");
            // The id and name are copied into the callback because the line is a loop reference;
            // the init-capture takes the name's text, not the label of the same name above.
            connect(box, &QPushButton::clicked, this, [this, id, nom = ligne.nom] { askQuantite(id, nom); });
            // The keypad answers later and writes only to the state, so the button has to follow
            // it. With the button as context object, the connection ends when the button is
            // destroyed and a rebuild leaves no callback on an old one.
            connect(state_, &BonCommandeReceptionState::changed, box, [box, state = state_, id] {
                const std::optional<qint64> now = state->quantite(id);
                box->setText(now ? QString::number(*now) : T("enter_value"));
            });
            l->addWidget(box);
        } else {
            auto* field = new QLineEdit(q ? QString::number(*q) : QString(), card);
            field->setObjectName(QStringLiteral("receptionQuantity_") + id);
            field->setFixedWidth(kQuantiteWidth);
            field->setAlignment(Qt::AlignCenter);
            // Units come in, never go out: no sign is typed.
            field->setValidator(new QIntValidator(0, 999'999'999, field));
            field->setMinimumHeight(44);
            Theme::setLook(field, "quantityBox");
            // textEdited fires for typing but not for setText, and also when the field is emptied,
            // so the state hears about a cleared quantity too.
            connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) { state_->setQuantiteText(id, text); });
            l->addWidget(field);
        }
        linesLayout_->addWidget(card);
    }
}

void BonCommandeReceptionPage::askQuantite(const QString& produitId, const QString& nom) {
    const QString title = T("quantity_received_for").replace(QStringLiteral("{product}"), nom);
    runInBackground(askReceptionQuantite(QPointer<QWidget>(this), QPointer<BonCommandeReceptionState>(state_), produitId, title),
                    logBackgroundFailure(QStringLiteral("reception quantity")));
}

void BonCommandeReceptionPage::rebuildExpense() {
    clearLayout(expenseLayout_);
    // Both properties are written before the early return, so a hidden panel is recorded as well;
    // otherwise each later change would still see a mismatch and rebuild again.
    expense_->setProperty("types", int(state_->types().size()));
    expense_->setProperty("shown", state_->depenseOn());
    expense_->setVisible(state_->depenseOn());
    if (!state_->depenseOn()) return;
    auto* panel = new QWidget(expense_);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* form = new FormState(panel);
    QList<MakeForm::ComboItem> sources;
    for (const QString& s : BonCommandeReceptionState::sources()) sources.push_back({s, T(BonCommandeReceptionState::sourceLabelKey(s))});
    MakeForm::ComboOptions so;
    so.look = FieldBox::Look::Module;
    so.initialValue = state_->source();
    so.onChanged = [this](const QVariant& v) { state_->setSource(v.toString()); };
    pl->addWidget(MakeForm::comboBox(*form, T("expense_source"), sources, QStringLiteral("expense_source"), so));
    QList<MakeForm::ComboItem> types;
    for (const TypeMouvementCash& t : state_->types()) types.push_back({t.id, TypeMouvementCash::shownName(t.nom)});
    MakeForm::ComboOptions to;
    to.look = FieldBox::Look::Module;
    // Without a chosen type the combo box gets no initial value.
    if (state_->typeId()) to.initialValue = *state_->typeId();
    to.onChanged = [this](const QVariant& v) { state_->setTypeId(v.toString()); };
    pl->addWidget(MakeForm::comboBox(*form, T("expense_type"), types, QStringLiteral("expense_type"), to));
    expenseLayout_->addWidget(panel);
}

// Missing input stops here with a toast, before any question is asked. The dialog is kept in a
// guarded pointer so that the success path can close it if it still exists.
void BonCommandeReceptionPage::confirm() {
    if (state_->busy()) return;
    if (const std::optional<QString> missing = state_->missingBeforeConfirm()) {
        MakeForm::errorMessage(toasts_, T(*missing), erreurTitle());
        return;
    }
    MessageBox::ConfirmOptions o;
    o.onConfirmText = T("po_confirm");
    o.onConfirmColor = Theme::brand;
    question_ = MessageBox::confirm(state_->confirmMessage(), [this] { receive(); }, T("purchase_order_confirm_reception"), o, this);
}

void BonCommandeReceptionPage::receive() {
    // Checked again because the question is answered some time after confirm() looked, and a
    // reception may have started since.
    if (state_->busy()) return;
    MakeForm::waitWidget(true);
    QPointer<BonCommandeReceptionPage> self(this);
    runInBackground(runReception(QPointer<BonCommandeReceptionState>(state_),
                                 [self](BonCommandeReceptionState::Outcome out) {
                                     // Taken down before the page is checked, because the wait
                                     // display was raised separately from the page and must go
                                     // even when the page has been destroyed.
                                     MakeForm::waitWidget(false);
                                     if (!self) return;
                                     if (!out.received) {
                                         // An outcome that is neither received nor carries an
                                         // error key ends quietly. In both failure cases the page
                                         // stays open with its entries.
                                         if (!out.errorKey.isEmpty()) MakeForm::errorMessage(self->toasts_, T(out.errorKey), erreurTitle());
                                         return;
                                     }
                                     if (self->question_) self->question_->close();
                                     MakeForm::successMessage(self->toasts_, T("purchase_order_received"), T("success"));
                                     if (self->answer_) self->answer_(true);
                                     // Leaving comes last, after the answer has been given, so
                                     // nothing uses the page afterwards. Cancel and the header's
                                     // close also go back, but without answering true.
                                     self->nav_.back();
                                 }),
                    logBackgroundFailure(QStringLiteral("purchase order reception")));
}

void registerBonCommandeReceptionScreen(PurchaseOrderSources sources, ToastCenter& toasts) {
    // The factory keeps its own copy of the sources but only a reference to the toasts, and runs
    // once for each page opened.
    ScreenPages<BonCommandeReceptionScreen>::add(
        [sources, &toasts](const BonCommandeReceptionScreen::Args& args, Navigator& nav,
                           ScreenPages<BonCommandeReceptionScreen>::Answer answer) -> QWidget* {
            return new BonCommandeReceptionPage(sources, toasts, args, nav, std::move(answer));
        });
}
