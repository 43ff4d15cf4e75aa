/*
 * Builds the two bottom sheets of a warehouse: a form that creates or edits one, and a summary
 * with its figures and actions. Both put a sheet on the host, fill its panel from top to bottom
 * around a scrolling body, open it and return it. The decisions sit in a state object: the form's
 * is shared by the callbacks that use it, while the summary's is a child of its sheet. Callbacks
 * that close a sheet hold it through a QPointer, since it may be gone when they run.
 */
#include "stock/ui/entrepot_sheets.h"

#include "foundation/app_translations.h"
#include "stock/ui/entrepot_ui_kit.h"
#include "stock/entrepot_form_state.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include "ui/clear_scroll.h"

namespace EntrepotSheets {

namespace {

// Wraps a sheet's body so that content taller than the sheet scrolls vertically, while the body's
// width follows the viewport. The scroll area takes ownership of the body, so the caller must not
// delete it.
QScrollArea* scrolling(QWidget* body) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    return scroll;
}

QWidget* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    Theme::setLook(line, "divider");
    return line;
}
}  // namespace

// The save callback keeps a reference to toasts, so the ToastCenter must outlive the sheet. The
// lists passed by value are moved into the state and must be read from there afterwards.
BottomSheet* openForm(QWidget* host, const StockSources& sources, ToastCenter& toasts, const Boutique& shop, std::vector<Boutique> boutiques,
                      std::optional<Entrepot> editing, std::function<void()> onSaved) {
    // Shared ownership, because the checkbox handlers and the save callback go on using the state
    // after this function has returned. It is freed with the last of them.
    auto state = std::make_shared<EntrepotFormState>(sources, shop, std::move(boutiques), std::move(editing));
    auto* sheet = new BottomSheet(host, 0.85);
    sheet->setObjectName(QStringLiteral("warehouseForm"));
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("warehouse"), state->editing() ? T("warehouse_edit") : T("warehouse_create")));

    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 12, 20, 12);
    bl->setSpacing(14);
    MakeForm::TextFieldOptions nom;
    nom.initialValue = state->initialNom();
    nom.prefixIcon = QStringLiteral("warehouse");
    // nomError() gives no value for an acceptable name. The field expects a plain string, so that
    // case becomes an empty one.
    nom.validator = [](const QString& t) { return EntrepotFormState::nomError(t).value_or(QString()); };
    bl->addWidget(MakeForm::textField(*form, T("warehouse_name"), QStringLiteral("nom"), nom));
    // Lives on the heap because the field's callback writes it and save reads it, both after this
    // function has returned. It is not reset when the text is erased again, which lets save tell
    // an address left alone from one that was cleared.
    auto touched = std::make_shared<bool>(false);
    MakeForm::TextFieldOptions adresse;
    adresse.initialValue = state->initialAdresse();
    adresse.prefixIcon = QStringLiteral("place");
    adresse.maxLine = 2;
    adresse.onChanged = [touched](const QString&) { *touched = true; };
    bl->addWidget(MakeForm::textField(*form, T("warehouse_address"), QStringLiteral("adresse"), adresse));

    bl->addWidget(CheckoutUiTheme::sheetSectionTitle(T("warehouse_linked_shops")));
    // Goes through the state's list: the boutiques parameter was moved from when the state was
    // built.
    for (const Boutique& b : state->boutiques()) {
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("shopChoice"));
        auto* rl = new QVBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(0);
        auto* box = new QCheckBox(b.nom, row);
        box->setObjectName(QStringLiteral("shop_") + b.id);
        box->setChecked(state->isTicked(b.id));
        box->setCursor(Qt::PointingHandCursor);
        Theme::setLook(box, "choice");
        auto* hint = HeadingKit::label(T("warehouse_shared"), CheckoutUiTheme::subtitle(12, Theme::orange), row);
        hint->setContentsMargins(30, 0, 0, 0);
        // The hint follows the state from the start, so a shop already ticked when editing shows
        // the same hint as one ticked by hand.
        hint->setVisible(state->showsSharedHint(b.id));
        rl->addWidget(box);
        rl->addWidget(hint);
        // A copy for the handler below, which outlives the loop's reference b.
        const QString id = b.id;
        // The state has the last word on a tick. If it refuses to untick a shop, on is false but
        // isTicked() stays true, so the box is set back. That emits toggled once more, now with
        // true, and this nested run finds box and state equal and stops. The raw box and hint
        // pointers hold because both belong to the same row and the connection ends with the box.
        QObject::connect(box, &QCheckBox::toggled, box, [state, box, hint, id](bool on) {
            state->setTicked(id, on);
            // The screen's own shop stays ticked.
            if (box->isChecked() != state->isTicked(id)) box->setChecked(state->isTicked(id));
            hint->setVisible(state->showsSharedHint(id));
        });
        bl->addWidget(row);
    }
    bl->addStretch(1);
    // The stretch gives the body the height left between the header and the buttons, so the
    // buttons stay in view while the body scrolls.
    pl->addWidget(scrolling(body), 1);

    QPointer<BottomSheet> self(sheet);
    // Checks the fields, saves, then closes and notifies. A failed check or a failed save returns
    // early, which leaves the sheet open with the typed text in place.
    auto save = [self, state, form, touched, onSaved, &toasts] {
        if (!form->validate()) return;
        const QString nomText = form->raw(QStringLiteral("nom")).toString();
        const QString adresseText = form->raw(QStringLiteral("adresse")).toString();
        // No value means that no address was given. Creating with the field never touched gives no
        // value; typing "A" and erasing it gives an empty string; editing with an empty field also
        // gives an empty string, so that an existing address can be removed.
        const std::optional<QString> adresseValue =
            adresseText.isEmpty() && !*touched && !state->editing() ? std::nullopt : std::optional<QString>(adresseText);
        MakeForm::waitWidget(true);
        const EntrepotOutcome out = state->save(nomText, adresseValue);
        // Taken down before the outcome is looked at, so the error path and the success path both
        // leave without the wait display.
        MakeForm::waitWidget(false);
        if (!out.ok) {
            MakeForm::errorMessage(toasts, out.message, T("error"));
            return;
        }
        // The true result sets a save apart from cancel, which closes without a value.
        if (self) self->close(QVariant(true));
        // The callback may be left empty by the caller, and calling an empty std::function throws.
        if (onSaved) onSaved();
    };
    pl->addWidget(CheckoutUiTheme::sheetActions(T("cancel"), [self] { if (self) self->close(); }, save, T("save")));
    sheet->open();
    return sheet;
}

BottomSheet* openDetail(QWidget* host, const StockSources& sources, const Boutique& shop, const Entrepot& entrepot,
                        EntrepotDetailState::Handlers handlers) {
    auto* sheet = new BottomSheet(host, 0.72);
    sheet->setObjectName(QStringLiteral("warehouseDetail"));
    sheet->setDismissible(true);
    // Parented to the sheet, so it lives as long as the buttons inside the sheet that call it
    // through a raw pointer.
    auto* state = new EntrepotDetailState(sources, shop, entrepot, std::move(handlers), sheet);
    QPointer<BottomSheet> self(sheet);
    // The state knows nothing of the sheet and asks for the close by signal.
    QObject::connect(state, &EntrepotDetailState::closeRequested, sheet, [self] {
        if (self) self->close();
    });
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());

    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(20, 4, 12, 8);
    hl->setSpacing(12);
    hl->addWidget(EntrepotUi::iconSquare(QStringLiteral("warehouse"), Theme::brand, 44, header), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(6);
    auto* title = HeadingKit::label(entrepot.nom, CheckoutUiTheme::title(18), header);
    title->setObjectName(QStringLiteral("warehouseName"));
    title->setWordWrap(true);
    // A name containing tags is shown as typed, not rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    // Caps the name at two lines. With a line spacing of 22 the limit is 22 * 2 + 4 = 48 pixels.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    names->addWidget(title, 0, Qt::AlignLeft);
    if (state->shared()) names->addWidget(EntrepotUi::badge(T("warehouse_shared"), Theme::orange, header), 0, Qt::AlignLeft);
    names->addStretch(1);
    hl->addLayout(names, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 24));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setToolTip(T("close"));
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QToolButton::clicked, sheet, [self] {
        if (self) self->close();
    });
    hl->addWidget(close, 0, Qt::AlignTop);
    pl->addWidget(header);
    pl->addWidget(divider());

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 12, 20, 16);
    bl->setSpacing(10);
    // A warehouse without an address gets no tile at all, not an empty one.
    if (const auto address = state->address())
        bl->addWidget(EntrepotUi::infoTile(QStringLiteral("place"), T("warehouse_address"), *address, body));
    bl->addWidget(EntrepotUi::infoTile(QStringLiteral("storefront"), T("warehouse_linked_shops"), state->linkedShopsText(), body));
    bl->addWidget(CheckoutUiTheme::sheetSectionTitle(T("warehouse_stock")));
    auto* figuresHost = new QVBoxLayout;
    bl->addLayout(figuresHost);
    // Rebuilds the figures area from scratch on each call: a spinner while loading, and tiles for
    // any other status, with the texts the figures object supplies.
    auto showFigures = [state, figuresHost, body] {
        // takeAt() hands over the layout item but not the widget in it, so the two are deleted
        // separately. It returns null once the layout is empty, which ends the loop.
        while (QLayoutItem* item = figuresHost->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        if (state->figures().status() == EntrepotFigures::Status::Loading) {
            auto* spinner = new Spinner(28, 3, Theme::brand, body);
            spinner->setObjectName(QStringLiteral("figuresLoading"));
            figuresHost->addWidget(spinner, 0, Qt::AlignCenter);
        } else {
            figuresHost->addWidget(EntrepotUi::figureTiles(state->figures().texts(), body));
        }
    };
    showFigures();
    // The direct call above draws the present status; this covers the later ones. With body as the
    // context, no call arrives after the layout it fills is gone.
    QObject::connect(&state->figures(), &EntrepotFigures::changed, body, showFigures);

    using A = EntrepotDetailState::Action;
    // The state decides which actions appear and in what order. This loop only dresses them.
    for (A a : state->actions()) {
        // Built once and kept for later sheets. An action without an entry here gets an empty icon
        // name, so a new action needs its own line.
        static const QHash<int, QString> icons = {{int(A::Stock), QStringLiteral("inventory_2")},
                                                  {int(A::AddStock), QStringLiteral("add_business")},
                                                  {int(A::Transfer), QStringLiteral("swap_horiz")},
                                                  {int(A::Edit), QStringLiteral("edit")},
                                                  {int(A::Delete), QStringLiteral("delete")}};
        // Stock is the one action passed with true, and Delete the one in the error red instead of
        // the brand colour.
        auto* b = EntrepotUi::actionButton(icons.value(int(a)), AppTranslations::tr(EntrepotDetailState::labelKey(a)),
                                            [state, a] { state->trigger(a); }, a == A::Stock,
                                            a == A::Delete ? Theme::errorRed : Theme::brand);
        b->setObjectName(QStringLiteral("action_") + EntrepotDetailState::labelKey(a));
        bl->addWidget(b);
    }
    bl->addStretch(1);
    pl->addWidget(scrolling(body), 1);
    sheet->open();
    return sheet;
}

}  // namespace EntrepotSheets
