/*
 * Builds a bottom sheet that leads through three steps (information, price and stock, photo) to
 * create a product. The fields write straight into EcommerceCreateProductState as the user types,
 * and syncCreateSheet() draws the state back into the widgets: step, labels, categories,
 * visibility and photo. The state's changed signal triggers that sync, and handlers that set a
 * plain member with a visible effect call it themselves. The state also decides when the sheet is
 * done and says so with its finished signal. show() must build the parts first, then connect them,
 * then sync once before opening.
 */
#include "storefront/ui/ecommerce_create_product_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "storefront/ecommerce_create_product_state.h"
#include "ui/bottom_sheet.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/settings_card_kit.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Adds one scrolling page to the stack and hands back its column for the caller to fill. The
// returned body serves as parent for the page's widgets.
QWidget* createSheetStep(QStackedWidget* stack, QVBoxLayout** column) {
    auto* body = new QWidget;
    Theme::setLook(body, "clear");
    auto* c = new QVBoxLayout(body);
    c->setContentsMargins(20, 8, 20, 8);
    c->setSpacing(Theme::tokens().spacing.m);
    auto* scroll = new FitScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->setWidget(body);
    // The stack numbers its pages in the order they are added, and the sync uses the state's step
    // as that number, so the order of the calls decides which step shows what.
    stack->addWidget(scroll);
    *column = c;
    return body;
}

// A line edit wrapped in the labelled decoration with its icon. The column receives the
// decoration, while the caller gets the bare edit to read and connect.
QLineEdit* createSheetField(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& label, const QString& icon,
                            const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    column->addWidget(HeadingKit::fieldDecoration(edit, icon, label));
    return edit;
}

// The sheet's widgets that the state is shown in and read from.
struct CreateSheetParts {
    // All pointers start null and are filled by the builders below. The struct owns nothing: it is
    // copied into the sync callback, so every part must be set before that copy is made.
    QLabel* stepOf = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* stepTitle = nullptr;
    QStackedWidget* stack = nullptr;
    QLineEdit* name = nullptr;
    QPlainTextEdit* description = nullptr;
    QComboBox* category = nullptr;
    QPushButton* newCategory = nullptr;
    // Holds the new category's name and its two buttons, so that they are shown and hidden as one;
    // newCategory is visible exactly when this is not.
    QWidget* inlinePart = nullptr;
    QLineEdit* categoryName = nullptr;
    QPushButton* inlineCancel = nullptr;
    QPushButton* inlineSave = nullptr;
    QLineEdit* sale = nullptr;
    QLineEdit* purchase = nullptr;
    QCheckBox* track = nullptr;
    // Wraps the stock field with its decoration, so that both disappear together when stock is not
    // tracked.
    QWidget* stockPart = nullptr;
    QLineEdit* stock = nullptr;
    QLabel* preview = nullptr;
    QPushButton* gallery = nullptr;
    QCheckBox* publish = nullptr;
    QPushButton* back = nullptr;
    PrimaryButton* next = nullptr;
};

// The step counter, its bar and the step's title.
QWidget* createSheetTop(CreateSheetParts& w) {
    const auto& tk = Theme::tokens();
    w.stepOf = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 13, 500));
    w.stepOf->setObjectName(QStringLiteral("createStepOf"));
    w.progress = new QProgressBar;
    // The bar is given step + 1, so it is never empty on the first step and is full on the last.
    w.progress->setRange(0, EcommerceCreateProductState::kSteps);
    w.progress->setTextVisible(false);
    w.progress->setFixedHeight(tk.radii.tiny * 2);
    w.stepTitle = HeadingKit::label(QString(), HeadingKit::body(Theme::darkText, 16, 700));
    w.stepTitle->setObjectName(QStringLiteral("createStepTitle"));
    auto* top = new QWidget;
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(20, 0, 20, 0);
    tl->setSpacing(tk.spacing.s);
    tl->addWidget(w.stepOf);
    tl->addWidget(w.progress);
    tl->addWidget(w.stepTitle);
    return top;
}

// The name, description and category, with the category made on the spot.
void addCreateInfoStep(CreateSheetParts& w) {
    QVBoxLayout* ic = nullptr;
    QWidget* info = createSheetStep(w.stack, &ic);
    w.name = createSheetField(ic, info, QStringLiteral("createName"), T("product_name_required"), QStringLiteral("inventory"));
    ic->addWidget(HeadingKit::label(T("product_description"), HeadingKit::body(Theme::slate, 12, 500), info));
    w.description = new QPlainTextEdit(info);
    w.description->setObjectName(QStringLiteral("createDescription"));
    // Room for three lines in the field's font plus 16 pixels for its frame and margins: with a
    // line spacing of 18 that makes 70.
    w.description->setFixedHeight(QFontMetrics(w.description->font()).lineSpacing() * 3 + 16);
    ic->addWidget(w.description);
    ic->addWidget(HeadingKit::label(T("category"), HeadingKit::body(Theme::slate, 12, 500), info));
    w.category = new QComboBox(info);
    w.category->setObjectName(QStringLiteral("createCategory"));
    // Seen while no category is chosen, which the sync expresses with index -1.
    w.category->setPlaceholderText(T("category"));
    ic->addWidget(w.category);
    w.newCategory = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::brand, 18), T("create_category"), info);
    w.newCategory->setObjectName(QStringLiteral("createCategoryButton"));
    Theme::setLook(w.newCategory, "outlined");
    ic->addWidget(w.newCategory);
    // Created after the button it takes the place of, so it opens at the same spot in the column.
    w.inlinePart = new QWidget(info);
    auto* il = new QVBoxLayout(w.inlinePart);
    il->setContentsMargins(0, 0, 0, 0);
    w.categoryName = createSheetField(il, w.inlinePart, QStringLiteral("createCategoryName"), T("category_name"), QStringLiteral("category"));
    auto* inlineButtons = new QHBoxLayout;
    w.inlineCancel = new QPushButton(T("cancel"), w.inlinePart);
    Theme::setLook(w.inlineCancel, "outlined");
    w.inlineSave = new QPushButton(T("save"), w.inlinePart);
    w.inlineSave->setObjectName(QStringLiteral("createCategorySave"));
    Theme::setLook(w.inlineSave, "primary");
    inlineButtons->addWidget(w.inlineCancel);
    inlineButtons->addWidget(w.inlineSave);
    il->addLayout(inlineButtons);
    ic->addWidget(w.inlinePart);
    ic->addStretch(1);
}

// Prices, the tracking switch and the starting stock. The switch and the stock take their first
// values from the state here, before anything is connected, so setting them does not write back.
void addCreatePriceStep(CreateSheetParts& w, const EcommerceCreateProductState& state) {
    QVBoxLayout* prc = nullptr;
    QWidget* priceStep = createSheetStep(w.stack, &prc);
    w.sale = createSheetField(prc, priceStep, QStringLiteral("createSalePrice"), T("sale_price_optional_entry"), QStringLiteral("payments"));
    // Only a hint for on-screen keyboards; it does not restrict what can be typed or pasted, so
    // the state still receives free text.
    w.sale->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    w.purchase = createSheetField(prc, priceStep, QStringLiteral("createPurchasePrice"), T("purchase_price"), QStringLiteral("shopping_cart"));
    w.purchase->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    w.track = SettingsCardKit::addSwitch(prc, priceStep, QStringLiteral("createTrackStock"), T("track_stock_required"));
    w.track->setChecked(state.trackStock);
    w.stockPart = new QWidget(priceStep);
    auto* spl = new QVBoxLayout(w.stockPart);
    spl->setContentsMargins(0, 0, 0, 0);
    w.stock = createSheetField(spl, w.stockPart, QStringLiteral("createStock"), T("initial_stock"), QStringLiteral("inventory"), state.stock);
    w.stock->setInputMethodHints(Qt::ImhDigitsOnly);
    prc->addWidget(w.stockPart);
    prc->addStretch(1);
}

// The photo preview, the gallery button and the publish switch. Until a readable photo is chosen
// the preview shows its hint text.
void addCreatePhotoStep(CreateSheetParts& w, const EcommerceCreateProductState& state) {
    QVBoxLayout* phc = nullptr;
    QWidget* photoStep = createSheetStep(w.stack, &phc);
    w.preview = new QLabel(T("ecommerce_create_photo_hint"), photoStep);
    w.preview->setObjectName(QStringLiteral("createPhotoPreview"));
    w.preview->setAlignment(Qt::AlignCenter);
    w.preview->setWordWrap(true);
    // Keeps a visible area for the hint before there is a picture to give the label a height.
    w.preview->setMinimumHeight(160);
    Theme::setLook(w.preview, "card");
    phc->addWidget(w.preview);
    w.gallery = new QPushButton(Icons::icon(QStringLiteral("image"), Theme::brand, 18), T("from_gallery"), photoStep);
    w.gallery->setObjectName(QStringLiteral("createFromGallery"));
    Theme::setLook(w.gallery, "outlined");
    phc->addWidget(w.gallery);
    w.publish = SettingsCardKit::addSwitch(phc, photoStep, QStringLiteral("createPublishOnline"), T("visible_en_ligne"),
                                           T("ecommerce_create_publish_hint"));
    w.publish->setChecked(state.publishOnline);
    phc->addStretch(1);
}

// The two buttons that stay below the stack on all steps, the second twice as wide as the first.
QWidget* createSheetFoot(CreateSheetParts& w) {
    w.back = new QPushButton;
    w.back->setObjectName(QStringLiteral("createBack"));
    Theme::setLook(w.back, "outlined");
    // Made without an action of its own, since connectCreateRest() connects its click once the
    // state is at hand.
    w.next = PrimaryButton::make(T("next"), {}, true);
    w.next->setObjectName(QStringLiteral("createNext"));
    auto* foot = new QWidget;
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->addWidget(w.back, 1);
    fl->addWidget(w.next, 2);
    return foot;
}

// Draws the whole state into the widgets and may be called at any time and repeatedly. The typed
// texts are not touched here, so a sync cannot move the cursor or overwrite what is being entered.
void syncCreateSheet(const CreateSheetParts& w, const EcommerceCreateProductState& state) {
    // Counted from 0, while the user sees it from 1: step 0 reads as 1 in the counter and sets the
    // bar to 1.
    const int step = state.step();
    w.stack->setCurrentIndex(step);
    w.stepOf->setText(trParams(QStringLiteral("ecommerce_create_step_of"),
                               {{QStringLiteral("current"), QString::number(step + 1)}, {QStringLiteral("total"), QString::number(EcommerceCreateProductState::kSteps)}}));
    w.progress->setValue(step + 1);
    w.stepTitle->setText(AppTranslations::tr(state.stepTitleKey()));
    w.back->setText(step == 0 ? T("cancel") : T("back"));
    w.back->setEnabled(!state.submitting());
    // Before the last step the label is "next"; on the last it is "save", or "loading" while the
    // product is being submitted.
    w.next->setLabel(step < EcommerceCreateProductState::kSteps - 1 ? T("next") : state.submitting() ? T("loading") : T("save"));
    // Blocked during a submit, so a second click cannot start another one, and until the
    // categories have loaded.
    w.next->setEnabled(!state.submitting() && !state.categoriesLoading());
    {
        // Clearing and refilling the box changes its index. Unblocked, that would reach the
        // handler that calls chooseCategory() and pass off the refill as the user's choice. The
        // braces end the block as soon as the box is filled.
        const QSignalBlocker block(w.category);
        w.category->clear();
        for (const Categorie& c : state.categories()) w.category->addItem(c.nom, c.id);
        // No choice gives -1, and so does a chosen id that is not in the list, because findData()
        // returns -1 for it. Either way the box shows its placeholder.
        w.category->setCurrentIndex(state.chosenCategoryId() ? w.category->findData(*state.chosenCategoryId()) : -1);
    }
    w.newCategory->setVisible(!state.inlineCategoryOpen());
    w.inlinePart->setVisible(state.inlineCategoryOpen());
    // While the category is being stored, both inline buttons are disabled and the save button
    // says so.
    w.inlineSave->setText(state.creatingCategory() ? T("loading") : T("save"));
    w.inlineSave->setEnabled(!state.creatingCategory());
    w.inlineCancel->setEnabled(!state.creatingCategory());
    // Hiding the field does not clear it: the stock typed before is still there when tracking is
    // switched on again.
    w.stockPart->setVisible(state.trackStock);
    if (state.photo) {
        // Read from the file again at each sync. A file that cannot be read as an image leaves the
        // preview as it was.
        const QImage img(*state.photo);
        // The picture is scaled to cover a box as wide as the label and 1.4 times wider than high,
        // so a label of 280 gives a box of 280 by 200. Its proportions are kept, so one side may
        // exceed the box.
        if (!img.isNull())
            w.preview->setPixmap(QPixmap::fromImage(img.scaled(QSize(w.preview->width(), int(w.preview->width() / 1.4)), Qt::KeepAspectRatioByExpanding)));
    }
}

// The information step's fields and the category made on the spot.
void connectCreateInfo(const CreateSheetParts& w, EcommerceCreateProductState* state) {
    // The lambdas capture these single pointers and not the struct, which is only a reference here
    // and ends with show().
    QPlainTextEdit* description = w.description;
    QComboBox* category = w.category;
    QLineEdit* categoryName = w.categoryName;
    QObject::connect(w.name, &QLineEdit::textChanged, state, [state](const QString& t) { state->nom = t; });
    QObject::connect(description, &QPlainTextEdit::textChanged, state, [state, description] { state->description = description->toPlainText(); });
    QObject::connect(category, &QComboBox::currentIndexChanged, state, [state, category](int i) {
        // Index -1 means that nothing is selected and must not be looked up as a category.
        if (i >= 0) state->chooseCategory(category->itemData(i).toString());
    });
    QObject::connect(w.newCategory, &QPushButton::clicked, state, [state] { state->setInlineCategoryOpen(true); });
    QObject::connect(w.inlineCancel, &QPushButton::clicked, state, [state, categoryName] {
        // Clearing also empties the state's newCategoryName, through the textChanged handler
        // below, so the part opens blank the next time.
        categoryName->clear();
        state->setInlineCategoryOpen(false);
    });
    QObject::connect(categoryName, &QLineEdit::textChanged, state, [state, categoryName](const QString& t) {
        state->newCategoryName = t;
        // Shown in capitals as it will be stored.
        if (t != t.toUpper()) categoryName->setText(t.toUpper());
    });
    QObject::connect(w.inlineSave, &QPushButton::clicked, state, [state, categoryName] {
        // Started before the field is cleared: the other way round, the clearing would already
        // have emptied newCategoryName when the creation begins. A failure of the background task
        // goes to the log.
        runInBackground(state->createCategoryInline(), logBackgroundFailure(QStringLiteral("inline category")));
        categoryName->clear();
    });
}

// The price and photo steps' fields, the gallery and the step buttons.
void connectCreateRest(const CreateSheetParts& w, EcommerceCreateProductState* state, FilePicker& picker, const std::function<void()>& sync) {
    // Prices and stock are kept as typed text; nothing is parsed in the sheet. The state is the
    // context of these connections, so they end when it is destroyed.
    QObject::connect(w.sale, &QLineEdit::textChanged, state, [state](const QString& t) { state->prixVente = t; });
    QObject::connect(w.purchase, &QLineEdit::textChanged, state, [state](const QString& t) { state->prixAchat = t; });
    QObject::connect(w.stock, &QLineEdit::textChanged, state, [state](const QString& t) { state->stock = t; });
    QObject::connect(w.track, &QCheckBox::toggled, state, [state, sync](bool on) {
        state->trackStock = on;
        // trackStock is set as a plain member, so the sync is called by hand to show or hide the
        // stock field.
        sync();
    });
    QObject::connect(w.publish, &QCheckBox::toggled, state, [state](bool on) { state->publishOnline = on; });
    QObject::connect(w.gallery, &QPushButton::clicked, state, [state, &picker, sync] {
        FilePick pick;
        pick.kind = FilePick::Kind::picture;
        pick.titleKey = QStringLiteral("from_gallery");
        // The sheet, and the state with it, may be gone before the user has picked a file. The
        // sync uses the sheet's widgets through bare pointers, so this guard protects them as
        // well.
        QPointer<EcommerceCreateProductState> guard(state);
        auto task = FilePicks::chosen(picker, pick, QStringLiteral("new product photo"));
        task.then([guard, sync](const std::vector<PickedFile>& files) {
            // A cancelled choice brings no files and keeps the photo chosen before.
            if (!guard || files.empty()) return;
            // Only the path is kept, not the picture itself, so the file must stay readable until
            // it has been used.
            guard->photo = files.front().path;
            sync();
        });
    });
    // The same call serves every step, including the first, where the button reads "cancel"; what
    // it means there is for the state to decide.
    QObject::connect(w.back, &QPushButton::clicked, state, [state] { state->back(); });
    // next() both moves on and, on the last step, saves. It runs in the background so the sheet
    // stays responsive, and a failure is logged.
    QObject::connect(w.next, &QPushButton::clicked, state, [state] { runInBackground(state->next(), logBackgroundFailure(QStringLiteral("online product creation"))); });
}

}  // namespace

namespace EcommerceCreateProductSheet {

// Returns null when the session may not create products, so callers must test the result.
// onCreated is optional and runs only after a product was really created.
BottomSheet* show(const StorefrontUiSources& sources, const Boutique& shop, QWidget* host, std::function<void()> onCreated) {
    ToastCenter& toasts = sources.toasts;
    // Checked before anything is built, so a refusal leaves only the error toast.
    if (!EcommerceCreateProductState::mayOpen(sources.session)) {
        MakeForm::errorMessage(toasts, T("permission_denied"), T("error"));
        return nullptr;
    }
    auto* sheet = new BottomSheet(host, 0.92);
    sheet->setObjectName(QStringLiteral("ecommerceCreateSheet"));
    sheet->setMaxPanelWidth(560);
    // Child of the sheet: its lifetime ends with it, and the callbacks that use it rely on that.
    auto* state = new EcommerceCreateProductState(sources.session, sources.guard, sources.db, sources.files, shop, sheet);
    QObject::connect(state, &EcommerceCreateProductState::toast, sheet, [&toasts](bool ok, const QString& m, const QString& t) {
        if (ok) MakeForm::successMessage(toasts, m, t);
        else MakeForm::errorMessage(toasts, m, t);
    });
    // Qt sends destroyed before it deletes the children, so the state can still be told here that
    // its sheet is going away.
    QObject::connect(sheet, &QObject::destroyed, state, [state] { state->close(); });
    // The sheet is closed first, then the caller is told, so whatever onCreated opens does not end
    // up beneath this sheet. When the state finishes without a product, the sheet just closes.
    QObject::connect(state, &EcommerceCreateProductState::finished, sheet, [sheet, onCreated](bool created) {
        sheet->close();
        if (created && onCreated) onCreated();
    });

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(HeadingKit::sheetHeader(QStringLiteral("add_business"), QString(), T("ma_vitrine_create_article"), [sheet, state] {
        // The header's close button is ignored during a submit, in the same way as the back button
        // is disabled then.
        if (!state->submitting()) sheet->close();
    }));
    CreateSheetParts w;
    pl->addWidget(createSheetTop(w));
    // Must exist before the three step builders run, as each adds its page to it.
    w.stack = new QStackedWidget;
    pl->addWidget(w.stack, 1);
    // These three calls fix the page numbers: information 0, price 1, photo 2. A step added or
    // moved here must agree with the state's step titles and kSteps.
    addCreateInfoStep(w);
    addCreatePriceStep(w, *state);
    addCreatePhotoStep(w, *state);
    pl->addWidget(createSheetFoot(w));

    // Copies the struct as it is now, so this line has to stay below the builders; a part set
    // later would be null in the callback.
    const std::function<void()> sync = [w, state] { syncCreateSheet(w, *state); };
    // The sheet is the context, so no sync is delivered once it is destroyed.
    QObject::connect(state, &EcommerceCreateProductState::changed, sheet, sync);
    connectCreateInfo(w, state);
    connectCreateRest(w, state, sources.picker, sync);
    runInBackground(state->loadCategories(), logBackgroundFailure(QStringLiteral("categories of the creation sheet")));
    // Called once by hand, so that the labels, the current step and the hidden parts are right
    // before the sheet appears, without waiting for a changed signal.
    sync();
    sheet->open();
    return sheet;
}

}  // namespace EcommerceCreateProductSheet
