/*
 * Shows the go-live wizard as one page that swaps its step in place. The state object holds the
 * answers, the current step and the saving flag; taps call it, and its signals come back here. A
 * change is queued to the next turn of the event loop, where the page either builds the whole
 * frame again or runs refresh_, a small updater that the shop and products steps set for
 * themselves. Steps without an updater are built again on each change, so their builders must read
 * everything they show from the state. When the wizard finishes, the page leaves the navigator and
 * the storefront hub is pushed instead.
 */
#include "storefront/ui/mise_en_ligne_wizard_page.h"

#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "meta/ui/facebook_carousel_composer_sheet.h"
#include "platform/deployment_settings.h"
#include "session/mise_en_ligne_progress_service.h"
#include "shell/shell_routes.h"
#include "shop_admin/ui/site_web_offre_produits_picker.h"
#include "social/social_presence_service.h"
#include "social/ui/desktop_share_seams.h"
#include "social/ui/qt_clipboard.h"
#include "social/ui/social_qr_dialog.h"
#include "social/ui/social_services.h"
#include "storefront/mise_en_ligne_products_model.h"
#include "storefront/mise_en_ligne_wizard_state.h"
#include "storefront/ui/mise_en_ligne_products_views.h"
#include "storefront/ui/mise_en_ligne_wizard_views.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace {
using Wizard = MiseEnLigneWizardState;
constexpr int kWizardFormWidth = 640;
// From this page width the products toolbar fits on one row and the main button of the last two
// steps is held to kWizardPublishWidth.
constexpr int kWizardWideFrom = 700;
constexpr int kWizardPublishWidth = 420;

// Wrapped labels need a height that depends on their width, which is why the steps are centred the
// way scrolled() does it.
QLabel* wizardPageText(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent) {
    QLabel* l = HeadingKit::label(text, style, parent);
    l->setWordWrap(true);
    return l;
}

// A step's action runs on its own; its outcome shows as the state's toasts.
void wizardRun(QCoro::Task<void> task) { runInBackground(std::move(task), logBackgroundFailure(QStringLiteral("go-live wizard"))); }
}  // namespace

// The order matters: the state comes first, then the model and delegate that serve the products
// list, then the connections, then the access check, and only at the end the first frame and
// start().
MiseEnLigneWizardPage::MiseEnLigneWizardPage(StorefrontUiSources sources, Boutique shop, bool resume, Navigator& nav, QWidget* parent,
                                             std::function<void()> onUpdated)
    : QWidget(parent), sources_(std::move(sources)), nav_(nav) {
    setObjectName(QStringLiteral("MiseEnLigneWizardPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(this, "page");
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // Without these two services the page stays blank and state_ stays null. The destructor,
    // rebuild and resizeEvent test for that.
    if (!sources_.shopSettings || !sources_.miseEnLigne) return;
    // Social services are optional; the state is then given null pointers for presence and
    // sharing.
    SocialServices* social = sources_.social;
    state_ = new MiseEnLigneWizardState(
        MiseEnLigneWizardSources{*sources_.shopSettings, sources_.session, *sources_.miseEnLigne, sources_.files,
                                 sources_.settings.value(platform::Setting::storefrontPublicHost), social ? &social->presence() : nullptr,
                                 social ? &social->share() : nullptr},
        std::move(shop), resume, std::move(onUpdated), {}, this);
    // The model and the delegate belong to the page, not to the list view, because each rebuild
    // makes a new view and they have to survive the old one.
    model_ = new MiseEnLigneProductsModel(*state_, this);
    delegate_ = new ProductSelectTileDelegate(sources_.images, this);
    connect(delegate_, &ProductSelectTileDelegate::repaintWanted, this, [this] {
        // A picture can arrive when the list is no longer shown; products_ is null then.
        if (products_) products_->viewport()->update();
    });
    // Connected before start(), so that nothing it signals is missed.
    connect(state_, &Wizard::changed, this, &MiseEnLigneWizardPage::scheduleRefresh);
    connect(state_, &Wizard::savingChanged, this, [](bool saving) { MakeForm::waitWidget(saving); });
    connect(state_, &Wizard::toast, this, [this](bool ok, const QString& message, const QString& title) {
        ok ? MakeForm::successMessage(sources_.toasts, message, title) : MakeForm::errorMessage(sources_.toasts, message, title);
    });
    connect(state_, &Wizard::finished, this, [this](bool completed) { finish(completed); });
    // On refusal the state is never started and frame_ stays null, so later changes and resizes do
    // nothing.
    if (!state_->mayOpen()) {
        // Who may neither look at nor manage the storefront is told so, and can only leave.
        root_->addWidget(new WizardTopBar(Wizard::intentStep, [this] { nav_.back(); }, {}, this));
        auto* denied = wizardPageText(T("access_denied"), CheckoutUiTheme::subtitle(15), this);
        denied->setObjectName(QStringLiteral("WizardDenied"));
        denied->setAlignment(Qt::AlignCenter);
        root_->addWidget(denied, 1);
        return;
    }
    // The frame has to exist before start(), since scheduleRefresh ignores changes while there is
    // none.
    rebuild();
    state_->start();
}

MiseEnLigneWizardPage::~MiseEnLigneWizardPage() {
    // Leaving in the middle of a save would otherwise keep the wait indicator up, as the signal
    // that ends it no longer reaches this page. The state is a child object and is destroyed only
    // after this body, so it can still be asked.
    if (state_ && state_->saving()) MakeForm::waitWidget(false);
}

void MiseEnLigneWizardPage::finish(bool completed) {
    // The hub replaces the wizard; the navigator outlives this page.
    Navigator& nav = nav_;
    // Read from the state before back(), which may take this page and its state away. After that
    // call only the local variables are used.
    docdb::Map args = ModuleArgs::forShop(state_->shop());
    args.insert(QStringLiteral("showSuccess"), completed);
    nav.back();
    nav.push(ModuleRoutes::maVitrine, args);
}

int MiseEnLigneWizardPage::sidePadding() const { return width() >= 600 ? 24 : 16; }

// The order settles overlaps: a retry in progress counts as loading even if the earlier error is
// still set, and an error counts before the missing list. "idle" means that nothing was loaded and
// nothing is running; productsBody shows it as loading.
QString MiseEnLigneWizardPage::productsPhase() const {
    if (state_->picker().loadingProducts()) return QStringLiteral("loading");
    if (state_->picker().productsError()) return QStringLiteral("error");
    if (!state_->picker().productsLoaded()) return QStringLiteral("idle");
    return state_->picker().products().empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

void MiseEnLigneWizardPage::scheduleRefresh() {
    // Several changes in one turn of the event loop lead to a single refresh.
    if (refreshQueued_ || !frame_) return;
    refreshQueued_ = true;
    // After the tap that changed the state has returned: its button may be rebuilt.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change raised while rebuilding queues a refresh of
        // its own.
        refreshQueued_ = false;
        if (!state_) return;
        // Loading, error, empty and list each have a different body, so going from "loading" to
        // "list" needs a new frame. Within one phase the updater is enough. On other steps the
        // phase does not matter.
        const bool phaseMoved = state_->step() == Wizard::productsStep && productsPhase() != builtPhase_;
        if (state_->step() != builtStep_ || phaseMoved || !refresh_) {
            rebuild();
        } else {
            refresh_();
            showSkip();
        }
    });
}

// Finds the button by name in the current frame, because the top bar is made anew with each frame.
// The intent step passes the bar no skip action, so finding no button is an accepted case.
void MiseEnLigneWizardPage::showSkip() {
    // Withheld while a save runs.
    if (auto* skip = frame_ ? frame_->findChild<QWidget*>(QStringLiteral("WizardSkip")) : nullptr) skip->setVisible(state_->maySkip());
}

// Replaces the whole frame by one for the state's current step and notes what it was built for:
// step, width class, column count and products phase. scheduleRefresh and resizeEvent compare
// against these notes, so a new condition that alters the layout needs a note here and a test
// there.
void MiseEnLigneWizardPage::rebuild() {
    if (!state_) return;
    // Both point into the old frame: the updater captured its widgets and products_ is its list.
    // They are dropped first, so nothing can reach widgets that are about to go.
    refresh_ = nullptr;
    products_ = nullptr;
    if (frame_) {
        // Deletion waits for the event loop, so the old frame is hidden to keep it from sharing
        // the page with the new one until then.
        frame_->hide();
        frame_->deleteLater();
    }
    frame_ = new QWidget(this);
    auto* col = new QVBoxLayout(frame_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const int step = state_->step();
    builtStep_ = step;
    builtWide_ = width() >= kWizardWideFrom;
    builtColumns_ = MiseEnLigneProductPicker::productColumns(width());
    builtPhase_ = productsPhase();
    // Left empty on the intent step, where nothing can be skipped yet.
    std::function<void()> skip;
    // maySkip is asked again at the tap, since the answer may have changed after the button was
    // last shown or hidden.
    if (step >= Wizard::shopStep) skip = [this] { if (state_->maySkip()) state_->finishWizard(false); };
    col->addWidget(new WizardTopBar(step, [this] { nav_.back(); }, skip, frame_));
    showSkip();
    QWidget* body = nullptr;
    switch (step) {
    case Wizard::shopStep: body = shopStep(); break;
    case Wizard::lookStep: body = lookStep(); break;
    case Wizard::productsStep: body = productsStep(); break;
    case Wizard::socialStep: body = socialStep(); break;
    // Also catches any step number without a case, so that body is never null.
    default: body = intentStep(); break;
    }
    col->addWidget(body, 1);
    root_->addWidget(frame_);
}

// Puts the content in a scroll area and the bottom bar below it, outside the scrolling, so that
// the main button stays in view. Content and bottom are handed over through the layouts and need
// no parent beforehand.
QWidget* MiseEnLigneWizardPage::scrolled(QWidget* content, int maxWidth, QWidget* bottom) {
    auto* holder = new QWidget(frame_);
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(QStringLiteral("WizardStepScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("WizardStepBody"));
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 16);
    row->setSpacing(0);
    // Centred by stretches, not an alignment, so that wrapped texts get their height at the width given.
    content->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // The huge stretch gives the content nearly all the width up to its maximum; what is left is
    // shared by the two sides. With a maximum of 640, a page 1000 wide leaves 180 on each side,
    // and a page 500 wide goes to the content almost whole.
    row->addWidget(content, 1000);
    row->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    if (bottom) col->addWidget(bottom);
    return holder;
}

// Offers the three goals as cards and passes the tapped one to the state by its identifier. The
// step sets no updater, so whatever the state changes in answer leads to a new frame.
QWidget* MiseEnLigneWizardPage::intentStep() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    const int pad = sidePadding();
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new SoftSliverHeader(T("ma_vitrine_intent_title"), T("ma_vitrine_intent_subtitle"), pad, content));
    struct Card {
        const char* icon;
        QString title;
        QString hint;
        const char* intent;
    };
    // Title and hint are held as translation keys and turned into text by T in the loop. The last
    // field is the identifier given to chooseIntent and also ends the card's object name.
    const Card cards[] = {{"storefront", trKey("ma_vitrine_intent_open_shop"), trKey("ma_vitrine_intent_open_shop_hint"), "open_shop"},
                          {"share", trKey("ma_vitrine_intent_social"), trKey("ma_vitrine_intent_social_hint"), "social_focus"},
                          {"inventory", trKey("ma_vitrine_intent_catalog"), trKey("ma_vitrine_intent_catalog_hint"), "catalog_only"}};
    for (const Card& c : cards) {
        auto* card = new IntentCard(QString::fromLatin1(c.icon), T(c.title), T(c.hint), QByteArray(c.intent) == "open_shop", content);
        card->setObjectName(QStringLiteral("Intent_") + QString::fromLatin1(c.intent));
        // The identifier is captured as a string of its own, because the connection outlives the
        // loop and its array.
        connect(card, &IntentCard::clicked, this, [this, intent = QString::fromLatin1(c.intent)] { state_->chooseIntent(intent); });
        auto* wrap = new QHBoxLayout;
        wrap->setContentsMargins(pad, 0, pad, 0);
        wrap->addWidget(card);
        col->addLayout(wrap);
    }
    col->addStretch(1);
    return scrolled(content, kWizardFormWidth, nullptr);
}

// Every edit in this step is written to the state at once, and the fields take their text from the
// state when built. A rebuild, for example after a resize, therefore loses no typed text.
QWidget* MiseEnLigneWizardPage::shopStep() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    const int pad = sidePadding();
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new SoftSliverHeader(T("ma_vitrine_shop_title"), T(state_->shopSubtitleKey()), pad, content));
    auto* form = new QVBoxLayout;
    form->setContentsMargins(pad, 0, pad, 0);
    form->setSpacing(10);
    col->addLayout(form);

    auto* identity = new QWidget(content);
    identity->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(identity, "card");
    auto* idRow = new QHBoxLayout(identity);
    idRow->setContentsMargins(14, 12, 14, 12);
    idRow->setSpacing(12);
    idRow->addWidget(new LogoAvatar(state_->shop(), sources_.images, identity), 0, Qt::AlignTop);
    auto* idCol = new QVBoxLayout;
    idCol->setSpacing(2);
    // A name that is empty or only spaces shows as a dash, so that the card keeps its title line.
    idCol->addWidget(wizardPageText(state_->shop().nom.trimmed().isEmpty() ? QStringLiteral("—") : state_->shop().nom,
                                    CheckoutUiTheme::title(16), identity));
    idCol->addWidget(wizardPageText(T("ma_vitrine_shop_logo_hint"), CheckoutUiTheme::subtitle(12), identity));
    idRow->addLayout(idCol, 1);
    form->addWidget(identity);

    form->addWidget(wizardPageText(T("ma_vitrine_shop_address"), HeadingKit::body(Theme::darkText, 13, 700), content));
    auto* slug = new QLineEdit(state_->slugText(), content);
    slug->setObjectName(QStringLiteral("WizardSlug"));
    // Admits lower-case letters, digits and hyphens; the pattern also accepts an empty field.
    slug->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z0-9-]*")), slug));
    const QString host = sources_.settings.value(platform::Setting::storefrontPublicHost);
    // Without a configured host the field has no prefix at all, instead of a path hanging on
    // nothing.
    form->addWidget(HeadingKit::fieldDecoration(slug, QStringLiteral("link"), host.trimmed().isEmpty() ? QString() : host + QStringLiteral("/b/")));
    auto* preview = wizardPageText(state_->previewUrl(), HeadingKit::body(Theme::brand, 13, 600), content);
    preview->setVisible(!state_->previewUrl().isEmpty());
    preview->setObjectName(QStringLiteral("WizardPreviewUrl"));
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addWidget(preview);
    // textEdited fires for the user's edits only, so the setText below does not call this handler
    // again. It is skipped when the text is already clean because setText moves the cursor to the
    // end, which would disturb typing in the middle.
    connect(slug, &QLineEdit::textEdited, this, [this, slug](const QString& text) {
        const QString kept = Wizard::slugFieldText(text);
        if (kept != text) slug->setText(kept);
        state_->setSlugText(kept);
    });

    auto* picker = new SiteWebOffreProduitsPicker(state_->offreTypes(), false, content);
    connect(picker, &SiteWebOffreProduitsPicker::changed, this, [this](const QStringList& kinds) { state_->setOffreTypes(kinds); });
    form->addWidget(picker);

    auto* phone = new QLineEdit(state_->phoneText(), content);
    phone->setObjectName(QStringLiteral("WizardPhone"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(HeadingKit::fieldDecoration(phone, QStringLiteral("phone"), T("ma_vitrine_shop_phone"), T("public_website_phone_hint")));
    connect(phone, &QLineEdit::textEdited, this, [this](const QString& text) { state_->setPhoneText(text); });
    col->addStretch(1);

    // The save runs in the background and the button only starts it; the result shows through the
    // state's signals.
    auto* go = PrimaryButton::make(T("ma_vitrine_continue"), [this] { wizardRun(state_->saveShopStep()); });
    go->setObjectName(QStringLiteral("WizardContinue"));
    go->setEnabled(!state_->saving());
    // Updates the preview and the button and leaves the input fields alone. Without this updater
    // each typed character would rebuild the step and take focus and cursor from the field.
    refresh_ = [this, preview, go] {
        preview->setText(state_->previewUrl());
        go->setEnabled(!state_->saving());
    };
    return scrolled(content, kWizardFormWidth, new WizardBottomBar(go));
}

// Sets no updater: a tap on a theme or an accent changes the state, and the step is built again
// with the marks in their new places.
QWidget* MiseEnLigneWizardPage::lookStep() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    const int pad = sidePadding();
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new SoftSliverHeader(T("ma_vitrine_look_title"), T("ma_vitrine_look_subtitle"), pad, content));
    auto* form = new QVBoxLayout;
    form->setContentsMargins(pad, 0, pad, 0);
    form->setSpacing(10);
    col->addLayout(form);
    if (state_->digitalOnly()) form->addWidget(wizardPageText(T("site_web_offre_digital_theme_hint"), CheckoutUiTheme::subtitle(13), content));
    for (const QString& id : Wizard::themeChoices()) {
        auto* tile = new ThemeChoiceTile(id, state_->selectedTheme() == id, state_->accentHex(), content);
        tile->setObjectName(QStringLiteral("Theme_") + id);
        connect(tile, &ThemeChoiceTile::clicked, this, [this, id] { state_->selectTheme(id); });
        form->addWidget(tile);
    }
    form->addWidget(wizardPageText(T("ma_vitrine_look_accent"), HeadingKit::body(Theme::darkText, 13, 700), content));
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(8);
    for (const QString& hex : Wizard::accentChoices()) {
        // Compared without regard to case, as the same colour can be written #ff8800 or #FF8800.
        auto* s = new AccentSwatch(QColor(hex), state_->accentHex().compare(hex, Qt::CaseInsensitive) == 0, content);
        connect(s, &AccentSwatch::clicked, this, [this, hex] { state_->setAccent(hex); });
        swatches->addWidget(s);
    }
    swatches->addStretch(1);
    form->addLayout(swatches);
    col->addStretch(1);

    auto* actions = new QWidget;
    auto* a = new QVBoxLayout(actions);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(6);
    // The two buttons call the same save and differ only in its flag: false here, true for the
    // secondary one, whose label the state chooses.
    auto* go = PrimaryButton::make(T("ma_vitrine_continue"), [this] { wizardRun(state_->saveLook(false)); });
    go->setObjectName(QStringLiteral("WizardContinue"));
    // Read when the step is built. With no updater here, a later change of the saving flag shows
    // at the next build.
    go->setEnabled(!state_->saving());
    auto* other = new QPushButton(T(state_->lookSecondaryKey()), actions);
    other->setObjectName(QStringLiteral("WizardLookDefault"));
    Theme::setLook(other, "clear");
    other->setCursor(Qt::PointingHandCursor);
    other->setEnabled(!state_->saving());
    connect(other, &QPushButton::clicked, this, [this] { wizardRun(state_->saveLook(true)); });
    a->addWidget(go);
    a->addWidget(other);
    return scrolled(content, kWizardFormWidth, new WizardBottomBar(actions));
}

// Returns the widget for the current phase. Only the list case sets products_; in the others it
// stays null as rebuild left it, and layoutProducts then does nothing.
QWidget* MiseEnLigneWizardPage::productsBody() {
    const QString phase = productsPhase();
    if (phase == QStringLiteral("loading") || phase == QStringLiteral("idle")) {
        auto* l = wizardPageText(T("loading"), CheckoutUiTheme::subtitle(14), nullptr);
        l->setObjectName(QStringLiteral("WizardProductsLoading"));
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    if (phase == QStringLiteral("error")) {
        auto* box = new QWidget;
        auto* c = new QVBoxLayout(box);
        c->addStretch(1);
        // The dereference relies on productsPhase, which answers "error" only while the picker
        // holds an error text.
        auto* l = wizardPageText(*state_->picker().productsError(), CheckoutUiTheme::subtitle(14), box);
        l->setObjectName(QStringLiteral("WizardProductsError"));
        l->setAlignment(Qt::AlignCenter);
        c->addWidget(l);
        auto* retry = new QPushButton(T("ma_vitrine_retry"), box);
        retry->setObjectName(QStringLiteral("WizardProductsRetry"));
        Theme::setLook(retry, "clear");
        // The retry moves the phase on, and the phase change brings the new body through
        // scheduleRefresh; nothing is swapped here.
        connect(retry, &QPushButton::clicked, this, [this] { state_->picker().retryProducts(); });
        c->addWidget(retry, 0, Qt::AlignHCenter);
        c->addStretch(1);
        return box;
    }
    if (phase == QStringLiteral("empty")) {
        auto* l = wizardPageText(T("ma_vitrine_products_empty"), CheckoutUiTheme::subtitle(14), nullptr);
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    products_ = new QListView;
    products_->setObjectName(QStringLiteral("WizardProducts"));
    // A Qt view owns neither the model nor the delegate set on it, so both outlive this list and
    // serve the next one.
    products_->setModel(model_);
    products_->setItemDelegate(delegate_);
    products_->setFrameShape(QFrame::NoFrame);
    // The ticks come from the model's selected role and not from the view's own selection, which
    // would be a second and differing one.
    products_->setSelectionMode(QAbstractItemView::NoSelection);
    products_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because the delegate's size depends on the layout and the width, not on the product.
    // It spares the view from measuring each item.
    products_->setUniformItemSizes(true);
    products_->viewport()->setAutoFillBackground(false);
    Theme::setLook(products_, "clear");
    // Toggles by the product's id and not by its row, so the picker need not know the view's
    // order.
    connect(products_, &QListView::clicked, this, [this](const QModelIndex& index) {
        state_->picker().toggleProduct(index.data(MiseEnLigneProductsModel::idRole).toString());
    });
    // Works from the page's width, so it can run before the list has a place in the window.
    layoutProducts();
    return products_;
}

// Fits the list to the page's width while the column count stays the same. Delegate and view have
// to be set together, since the delegate paints the cell that the view lays out.
void MiseEnLigneWizardPage::layoutProducts() {
    if (!products_) return;
    const int columns = MiseEnLigneProductPicker::productColumns(width());
    // The same bounds as the header and toolbar get in productsStep, so that all three keep one
    // width; a change there belongs here too.
    const int maxWidth = columns == 3 ? 980 : columns == 2 ? 760 : width();
    const int contentWidth = std::min(width() - 2 * sidePadding(), maxWidth);
    // The floor of 200 keeps a very narrow page, or one not yet given its size, from asking for a
    // tiny or negative width.
    products_->setFixedWidth(std::max(200, contentWidth));
    // No grid settings have to be undone here: a changed column count goes through rebuild, which
    // makes a new view.
    if (columns == 1) {
        delegate_->setLayout(ProductTileLayout::list);
        products_->setViewMode(QListView::ListMode);
        products_->setSpacing(0);
    } else {
        // The tiles' own 6 pixels on each side make the 12 between them.
        // The scroll bar's room is kept so that the last column never wraps under it.
        const int bar = products_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, products_) + 4;
        // With three columns on a page 1200 wide, the content is 980; a bar of 16 plus 4 leaves
        // 960, so a cell is 320 wide and, at 0.82, 390 high.
        const int cellWidth = (contentWidth - bar) / columns;
        // Width divided by height, so the smaller figure for three columns makes a relatively
        // taller tile, which leaves more for the picture above the fixed text block.
        const double ratio = columns == 2 ? 0.88 : 0.82;
        const QSize cell(cellWidth, int(cellWidth / ratio));
        delegate_->setLayout(ProductTileLayout::grid, cell);
        products_->setViewMode(QListView::IconMode);
        // Icon mode lets items be dragged about by default; Static pins the tiles to their places.
        products_->setMovement(QListView::Static);
        products_->setResizeMode(QListView::Adjust);
        products_->setWrapping(true);
        products_->setFlow(QListView::LeftToRight);
        // Must equal the cell given to the delegate, or the painted tiles and the grid drift
        // apart.
        products_->setGridSize(cell);
        products_->setSpacing(0);
    }
    // setLayout signals nothing to the view, so it is told here to measure and place its items
    // again.
    products_->doItemsLayout();
}

// Does not use scrolled(): the list scrolls by itself, while the header, toolbar and publish
// button stay in place around it.
QWidget* MiseEnLigneWizardPage::productsStep() {
    auto* holder = new QWidget(frame_);
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const int pad = sidePadding();
    const bool wide = width() >= kWizardWideFrom;
    const int columns = MiseEnLigneProductPicker::productColumns(width());
    // With one column the bound is set so high that it has no effect.
    const int maxWidth = columns == 3 ? 980 : columns == 2 ? 760 : 100000;
    auto* header = new SoftSliverHeader(T("ma_vitrine_products_title"), T("ma_vitrine_products_subtitle"), pad, holder);
    header->setMaximumWidth(maxWidth);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(0);
    headerRow->addStretch(1);
    headerRow->addWidget(header, 1000);
    headerRow->addStretch(1);
    col->addLayout(headerRow);
    auto* toolbarSlot = new QHBoxLayout;
    toolbarSlot->setContentsMargins(pad, 0, pad, 0);
    toolbarSlot->setSpacing(0);
    // The two stretches are the ends of the slot; the toolbar goes in at index 1, between them.
    toolbarSlot->addStretch(1);
    toolbarSlot->addStretch(1);
    col->addLayout(toolbarSlot);
    // The lambda below is run here and also copied into refresh_, and both copies must know the
    // same current toolbar, hence the shared pointer. The QPointer inside turns null by itself if
    // the toolbar is destroyed.
    auto toolbar = std::make_shared<QPointer<QWidget>>();
    // The toolbar is small: a change of the selection builds it again in its place.
    const auto placeToolbar = [this, wide, maxWidth, toolbarSlot, toolbar] {
        // The old toolbar is hidden at once because its deletion waits for the event loop, and the
        // two would share the slot until then.
        if (*toolbar) {
            (*toolbar)->hide();
            (*toolbar)->deleteLater();
        }
        // Before the products are there, the slot stays empty. Their arrival changes the phase,
        // and the rebuild that follows places the toolbar.
        if (!state_->picker().productsLoaded()) return;
        // Without products the toggle gets an empty callback, which the toolbar shows as a
        // disabled button.
        const bool any = !state_->picker().products().empty();
        auto* t = new ProductsToolbar(state_->picker().selectedCount(), int(state_->picker().products().size()), state_->picker().withPhotoCount(),
                                      state_->picker().allSelected(), wide,
                                      ProductsToolbar::Actions{any ? std::function<void()>([this] { state_->picker().toggleAllProducts(); })
                                                                   : std::function<void()>(),
                                                               [this] { state_->picker().selectAllProducts(); },
                                                               [this] { state_->picker().selectProductsWithPhoto(); },
                                                               [this] { state_->picker().selectNoneProducts(); }});
        t->setMaximumWidth(maxWidth);
        // Between the two stretches, so that it takes the width up to its bound.
        toolbarSlot->insertWidget(1, t, 1000);
        *toolbar = t;
    };
    placeToolbar();
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    // The list has a fixed width from layoutProducts, so it is centred by alignment here and not
    // by stretches.
    body->addWidget(productsBody(), 1, Qt::AlignHCenter);
    col->addLayout(body, 1);

    auto* publish = PrimaryButton::make(
        CountText::tr(QStringLiteral("ma_vitrine_products_publish"), state_->picker().selectedCount()),
        [this] { wizardRun(state_->publishSelectedProducts()); });
    publish->setObjectName(QStringLiteral("WizardPublish"));
    publish->setEnabled(state_->mayPublish());
    if (wide) publish->setMaximumWidth(kWizardPublishWidth);
    col->addWidget(new WizardBottomBar(publish, holder));
    // A changed selection touches only the button and the toolbar. The list stays as it is, so the
    // owner keeps the scroll position while ticking products.
    refresh_ = [this, publish, placeToolbar] {
        publish->setLabel(
            CountText::tr(QStringLiteral("ma_vitrine_products_publish"), state_->picker().selectedCount()));
        publish->setEnabled(state_->mayPublish());
        placeToolbar();
    };
    return holder;
}

// Sets no updater, so each change in the state, such as a share being marked, builds the tiles and
// the checklist again with their new ticks.
QWidget* MiseEnLigneWizardPage::socialStep() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    const int pad = sidePadding();
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new SoftSliverHeader(T("ma_vitrine_social_title"), T("ma_vitrine_social_subtitle"), pad, content));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(pad, 0, pad, 0);
    list->setSpacing(10);
    col->addLayout(list);
    // Takes translation keys for title and hint and turns them into text itself; callers pass
    // keys, not finished text.
    const auto tile = [&](const char* icon, const QString& title, const QString& hint, bool done, const char* name, std::function<void()> tap) {
        auto* t = new ShareActionTile(QString::fromLatin1(icon), T(title), T(hint), done, content);
        t->setObjectName(QString::fromLatin1(name));
        connect(t, &ShareActionTile::clicked, this, std::move(tap));
        list->addWidget(t);
    };
    // The address decides between the notice and the four tiles that need a link or a QR code. The
    // carousel tile stands after this choice and is offered either way.
    if (!state_->hasPublicAddress()) {
        // Nothing to open, copy, share or show as a QR code: the notice says who can change that.
        auto* notice = wizardPageText(T("ma_vitrine_no_address_notice"), HeadingKit::body(Theme::darkText, 13, 600), content);
        notice->setObjectName(QStringLiteral("WizardNoAddressNotice"));
        list->addWidget(notice);
    } else {
    tile("chat", trKey("ma_vitrine_share_whatsapp"), trKey("ma_vitrine_share_whatsapp_hint"), state_->sharing().sharedWhatsapp(), "ShareWhatsapp",
         [this] { wizardRun(state_->sharing().shareWhatsapp()); });
    tile("sms", trKey("ma_vitrine_share_sms"), trKey("ma_vitrine_share_sms_hint"), state_->sharing().sharedSms(), "ShareSms", [this] { wizardRun(state_->sharing().shareSms()); });
    tile("photo_camera", trKey("ma_vitrine_share_instagram"), trKey("ma_vitrine_share_instagram_hint"), state_->sharing().sharedInstagram(), "ShareInstagram",
         [this] { wizardRun(state_->sharing().copyInstagramCaption()); });
    tile("qr_code", trKey("ma_vitrine_share_qr"), trKey("ma_vitrine_share_qr_hint"), state_->sharing().shownQr(), "ShareQr", [this] {
        // showQr gives the address to encode; an empty one, or no social services, means that no
        // dialog opens.
        const QString url = state_->sharing().showQr();
        if (url.isEmpty() || !sources_.social) return;
        // The dialog's callback may come after this page and its state are gone, so it holds a
        // guarded pointer and not this.
        QPointer<MiseEnLigneWizardState> state(state_);
        showSocialQrDialog(this, SocialQrDialogState::Args{state_->shop().nom, T("ma_vitrine_share_qr"), url}, sources_.social->clipboard(),
                           sources_.social->saveDialog(), &sources_.toasts, [state] { if (state) state->sharing().qrShared(); });
    });
    }
    tile("layers", trKey("ma_vitrine_share_carousel"), trKey("ma_vitrine_share_carousel_hint"), state_->sharing().postedCarousel(), "ShareCarousel", [this] {
        if (sources_.meta) {
            std::vector<Produit> chosen;
            // Every product of the picker is handed to the sheet, not just the selected ones; the
            // selection goes along as a separate argument.
            for (const MiseEnLigneWizardProduct& p : state_->picker().products()) chosen.push_back(Produit::fromJson(p.id, p.data));
            showFacebookCarouselComposerSheet(this, *sources_.meta, state_->shop(), std::move(chosen), state_->picker().selectedInOrder());
        }
        state_->sharing().markCarouselUsed();
    });

    auto* check = new QWidget(content);
    check->setObjectName(QStringLiteral("WizardChecklist"));
    check->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(check, "card");
    auto* c = new QVBoxLayout(check);
    c->setContentsMargins(16, 14, 16, 8);
    c->setSpacing(0);
    c->addWidget(new ChecklistRow(T("ma_vitrine_check_site"), state_->siteReachable(), check));
    // Read once, so that the text and the tick of the row come from the same number: 0 leaves it
    // unticked, 1 or more ticks it.
    const int online = state_->picker().onlineCount();
    c->addWidget(new ChecklistRow(CountText::tr(QStringLiteral("ma_vitrine_check_products"), online),
                                  online > 0, check));
    c->addWidget(new ChecklistRow(T("ma_vitrine_check_share"), state_->sharing().anyShared(), check));
    list->addWidget(check);
    col->addStretch(1);

    // The button is not tied to the checklist: the owner may finish with open rows. The true ends
    // up as showSuccess for the hub, whereas the skip action passes false.
    auto* done = PrimaryButton::make(T(state_->sharing().finishKey()), [this] { state_->finishWizard(true); });
    done->setObjectName(QStringLiteral("WizardFinish"));
    if (width() >= kWizardWideFrom) done->setMaximumWidth(kWizardPublishWidth);
    return scrolled(content, kWizardFormWidth, new WizardBottomBar(done));
}

// The first frame is built in the constructor, before the page has its real size; the resize that
// brings that size corrects it here.
void MiseEnLigneWizardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!state_ || !frame_) return;
    const bool wide = width() >= kWizardWideFrom;
    // Only crossing a boundary is worth a new frame: going from 690 to 710 passes 700 and
    // rebuilds, while going from 720 to 730 with the same column count only refits the list.
    // Rebuilding at each step of a drag would reset scrolling and focus all the time.
    if (MiseEnLigneProductPicker::productColumns(width()) != builtColumns_ || wide != builtWide_)
        rebuild();
    else
        layoutProducts();
}
