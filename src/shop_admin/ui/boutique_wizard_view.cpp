/*
 * Puts a two-step form for creating or editing a shop into a bottom sheet. The state object holds
 * the current step, the picked logo, the kinds of offer and the busy flag, while one form holds
 * the typed values of both steps. User actions go to the state, and its changed signal leads back
 * to refresh, which redraws the view from it. Moving on and saving both hand the form's values to
 * the state, which answers with a failing field or an outcome. The view never closes itself: it
 * emits cancelled or done, and open ties those signals to the sheet and the success toast.
 */
#include "shop_admin/ui/boutique_wizard_view.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "shop_admin/boutique_wizard_state.h"
#include "shop_admin/storefront_logo_service.h"
#include "shop_admin/ui/boutique_rows_delegate.h"
#include "shop_admin/ui/site_web_offre_produits_picker.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace K = BoutiqueKeys;

namespace {
constexpr int kLogoTile = 80;
// Thumbnails are asked for at twice the tile, 160 for an 80 tile, to match the doubled pixel
// density used in rounded. The cache lookup and the fetch must use this same side.
constexpr int kLogoSide = 2 * kLogoTile;

// Adapts the state's field rule to the form: an empty key means the value passes, any other key is
// translated when the check runs. The name is captured by copy because the validator outlives this
// call.
FormState::Validator checkOf(const QString& name) {
    return [name](const QVariant& raw) {
        const QString key = BoutiqueWizardState::fieldError(name, raw);
        return key.isEmpty() ? QString() : AppTranslations::tr(key);
    };
}

QPixmap rounded(const QPixmap& source, int side) {
    // The pixmap has twice the pixels but a device ratio of 2, so painting below stays in logical
    // units: a side of 76 gives 152 pixels, still drawn as 0 to 76. The transparent fill must come
    // before painting, since a new pixmap's content is undefined and the corners outside the clip
    // are never drawn.
    QPixmap out(side * 2, side * 2);
    out.setDevicePixelRatio(2);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, side, side), 14, 14);
    p.setClipPath(path);
    p.drawPixmap(QRect(0, 0, side, side), source.scaled(side * 2, side * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return out;
}
}  // namespace

// The state is built from in_, not from the parameter, which has already been moved from; in_ must
// therefore stay declared before state_. State and form are children of the view and are deleted
// with it.
BoutiqueWizardView::BoutiqueWizardView(BoutiqueWizardSheet::Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), state_(new BoutiqueWizardState(in_.admin, in_.edited, this)),
      form_(new FormState(this)) {
    setObjectName(QStringLiteral("boutiqueWizard"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 8, 16, 12);
    l->setSpacing(10);
    l->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("storefront"), state_->isUpdate() ? T("edit_shop") : T("create_shop")));

    counter_ = new QLabel;
    counter_->setObjectName(QStringLiteral("stepCounter"));
    Theme::setText(counter_, Theme::tokens().type.caption, 600, Theme::Tone::muted);
    l->addWidget(counter_);
    auto* barsRow = new QHBoxLayout;
    barsRow->setSpacing(6);
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QWidget;
        bar->setFixedHeight(4);
        bar->setAttribute(Qt::WA_StyledBackground);
        bars_ << bar;
        barsRow->addWidget(bar, 1);
    }
    l->addLayout(barsRow);
    stepTitle_ = new QLabel;
    stepTitle_->setObjectName(QStringLiteral("stepTitle"));
    Theme::setText(stepTitle_, Theme::tokens().type.large, 700, Theme::Tone::ink);
    l->addWidget(stepTitle_);

    auto* stepsBox = new QWidget;
    auto* sl = new QVBoxLayout(stepsBox);
    sl->setContentsMargins(0, 0, 0, 0);
    // Positions in this list are the state's step numbers. Both pages are built now and write into
    // the same form, so a hidden step keeps its values. A further step would also need another
    // bar, a new total in the counter and a look at the tests for step 0.
    steps_ = {stepGeneral(), stepAddress()};
    for (QWidget* step : steps_) sl->addWidget(step);
    // A long stored value shows from its start, not scrolled to its end.
    for (QLineEdit* edit : stepsBox->findChildren<QLineEdit*>()) edit->setCursorPosition(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("wizardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(stepsBox);
    Theme::setLook(scroll, "clear");
    l->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    left_ = new QPushButton;
    left_->setObjectName(QStringLiteral("wizardBack"));
    left_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(left_, "outline");
    connect(left_, &QPushButton::clicked, this, &BoutiqueWizardView::back);
    right_ = new PrimaryButton(QString());
    right_->setObjectName(QStringLiteral("wizardNext"));
    // One button serves both steps, so the step is read at the click and not when connecting.
    connect(right_, &QPushButton::clicked, this, [this] {
        if (state_->step() == 0) next();
        else save();
    });
    buttons->addWidget(left_, 1);
    buttons->addWidget(right_, 2);
    l->addLayout(buttons);
    connect(state_, &BoutiqueWizardState::changed, this, &BoutiqueWizardView::refresh);
    // The first refresh has to come last: it writes to the counter, bars, pages, logo tile and
    // both buttons, which must all exist by then.
    refresh();
}

BoutiqueWizardView::~BoutiqueWizardView() = default;

// Builds a field of the shared form under the given name, prefilled from the state's initial
// values; a name missing there starts as empty text. Only required fields get a validator here.
QWidget* BoutiqueWizardView::text(const char* label, const QString& name, Qt::InputMethodHints hints) {
    MakeForm::TextFieldOptions o;
    o.initialValue = state_->initialValues().value(name).toString();
    o.keyboardType = hints;
    o.look = FieldBox::Look::Module;  // bordered: the sheet is white
    if (BoutiqueWizardState::requiredFields().contains(name)) o.validator = [name](const QString& t) { return checkOf(name)(t); };
    return MakeForm::textField(*form_, T(label), name, o);
}

QWidget* BoutiqueWizardView::stepGeneral() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    logo_ = new QToolButton;
    logo_->setObjectName(QStringLiteral("logoTile"));
    logo_->setFixedSize(kLogoTile, kLogoTile);
    logo_->setIconSize(QSize(kLogoTile, kLogoTile));
    logo_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(logo_, "outlinedTile");
    // The picker may stay open longer than the wizard, so the coroutine captures nothing and takes
    // what it needs as parameters, which live in its own frame. The guarded state pointer is
    // tested after the wait. in_.picker is a reference, so its address is the picker's own and
    // does not depend on the view.
    connect(logo_, &QToolButton::clicked, this, [this] {
        runInBackground([](QPointer<BoutiqueWizardState> state, FilePicker* picker) -> QCoro::Task<void> {
            auto picked = FilePicks::pictureBytes(*picker, trKey("choose_image"));
            const std::optional<QByteArray> bytes = co_await picked;
            if (state) state->pickLogo(bytes);
        }(QPointer<BoutiqueWizardState>(state_), &in_.picker), logBackgroundFailure(QStringLiteral("shop logo pick")));
    });
    l->addWidget(logo_, 0, Qt::AlignHCenter);
    l->addSpacing(6);

    const QVariantMap init = state_->initialValues();
    l->addWidget(text("name", K::nom));
    QList<MakeForm::ComboItem> types;
    for (const QString& t : state_->businessTypes()) types << MakeForm::ComboItem{t, BoutiqueTypes::shownLabel(t)};
    MakeForm::ComboOptions co;
    if (init.contains(K::typeActivite)) co.initialValue = init.value(K::typeActivite);
    co.validator = checkOf(K::typeActivite);
    co.look = FieldBox::Look::Module;
    QWidget* type = MakeForm::comboBox(*form_, T("business_type"), types, K::typeActivite, co);
    // The longest of the kinds would set the sheet's width: a phone cuts the fields at its edge.
    if (auto* combo = type->findChild<QComboBox*>(K::typeActivite)) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
    }
    l->addWidget(type);
    l->addWidget(text("phone", K::telephone, Qt::ImhDialableCharactersOnly));
    l->addWidget(text("email", K::email, Qt::ImhEmailCharactersOnly));
    l->addWidget(text("merchant_code", K::codeMarchand));
    // The kinds of offer bypass the form: each change goes straight to the state, as the picked
    // logo does. The values passed on by next and save therefore come without them.
    auto* picker = new SiteWebOffreProduitsPicker(state_->typesOffre(), true);
    connect(picker, &SiteWebOffreProduitsPicker::changed, state_, &BoutiqueWizardState::setTypesOffre);
    l->addWidget(picker);
    l->addStretch(1);
    return page;
}

QWidget* BoutiqueWizardView::stepAddress() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(text("address", K::adresse));
    auto* gps = new QHBoxLayout;
    gps->setSpacing(0);
    gps->addWidget(text("boutique_latitude", K::latitude, Qt::ImhFormattedNumbersOnly), 1);
    gps->addWidget(text("boutique_longitude", K::longitude, Qt::ImhFormattedNumbersOnly), 1);
    l->addLayout(gps);
    // At most nine digits can be typed, so the largest value is 999999999, which fits a 32-bit
    // int; an empty field is accepted by this validator. The inner edit is looked up by the
    // field's name, and if it isn't found the limit is silently left out.
    QWidget* delais = text("order_edit_deadline", K::delais, Qt::ImhDigitsOnly);
    // Digits only: nothing else can be typed, and the check refuses what a paste might bring.
    if (auto* edit = delais->findChild<QLineEdit*>(K::delais))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    l->addWidget(delais);
    MakeForm::SwitchOptions so;
    // A missing value reads as false, so the switch then starts off.
    so.initialValue = state_->initialValues().value(K::caisse).toBool();
    l->addWidget(MakeForm::switchButton(*form_, T("enable_cash_register"), K::caisse, so));
    l->addStretch(1);
    return page;
}

// A picked logo wins over the stored one, even if its bytes can't be decoded: the tile then shows
// the icon. A stored address is drawn from the loader's cache or fetched, and any other stored
// text is decoded on the spot. A null picture stands for all cases with nothing to show yet.
void BoutiqueWizardView::refreshLogo() {
    QPixmap picture;
    if (state_->pickedLogo()) picture.loadFromData(*state_->pickedLogo());
    else if (state_->edited() && state_->edited()->logo.isString()) {
        const QString logo = state_->edited()->logo.toString().trimmed();
        if (!StorefrontLogoService::isHttpUrl(logo)) picture = BoutiqueRowsDelegate::logoPicture(logo);
        else if (in_.pictures) {
            if (const QImage* image = in_.pictures->cachedThumbnail(logo, kLogoSide)) picture = QPixmap::fromImage(*image);
            else fetchLogo(logo);
        }
    }
    if (picture.isNull()) {
        logo_->setIcon(Icons::icon(QStringLiteral("image"), Theme::slate, 36));
        logo_->setIconSize(QSize(36, 36));
        logo_->setProperty("showsPicture", false);
    } else {
        // The picture is 76 wide in the 80 tile, leaving 2 on each side for the outline. The icon
        // size is set in both branches because the tile can switch between placeholder and
        // picture.
        logo_->setIcon(QIcon(rounded(picture, kLogoTile - 4)));
        logo_->setIconSize(QSize(kLogoTile - 4, kLogoTile - 4));
        logo_->setProperty("showsPicture", true);
    }
}

// Asks for the picture once per view. refreshLogo runs on each state change and again after the
// fetch, so without the flag an address that never reaches the cache would be requested over and
// over. The price is that a failed fetch isn't retried while the wizard is open.
void BoutiqueWizardView::fetchLogo(const QString& url) {
    if (logoAsked_) return;
    logoAsked_ = true;
    auto run = [](QPointer<BoutiqueWizardView> view, ProduitImageLoader* pictures, QString url) -> QCoro::Task<void> {
        QCoro::Task<std::optional<QImage>> fetching = pictures->thumbnail(url, kLogoSide);
        const std::optional<QImage> image = co_await fetching;
        // The image isn't used directly: refreshLogo looks in the cache again, so a logo picked
        // during the fetch keeps its place.
        if (view && image) view->refreshLogo();
    };
    runInBackground(run(QPointer<BoutiqueWizardView>(this), in_.pictures, url), logBackgroundFailure(QStringLiteral("shop logo")));
}

// Safe to repeat, as everything is derived from the state. Steps count from 0: at step 0 the
// counter gets 1 and one bar is done, at step 1 it gets 2 and both are.
void BoutiqueWizardView::refresh() {
    const int step = state_->step();
    for (int i = 0; i < steps_.size(); ++i) steps_[i]->setVisible(i == step);
    counter_->setText(AppTranslations::trParams(QStringLiteral("storefront_checkout_step_counter"),
                                                {{QStringLiteral("current"), QString::number(step + 1)}, {QStringLiteral("total"), QStringLiteral("2")}}));
    for (int i = 0; i < bars_.size(); ++i) Theme::setLook(bars_[i], i <= step ? "stepBar done" : "stepBar");
    stepTitle_->setText(step == 0 ? T("general_information") : T("address"));
    left_->setText(step == 0 ? T("cancel") : T("previous"));
    right_->setLabel(step == 0 ? T("next") : state_->isUpdate() ? T("save") : T("create_shop"));
    right_->setLoading(state_->busy());
    left_->setEnabled(!state_->busy());
    refreshLogo();
}

// The state decides whether the step may be left. A returned name is the field that stopped it,
// and validating that field alone shows its error without marking the others. On success nothing
// is done here, since refresh swaps the page.
void BoutiqueWizardView::next() {
    if (const auto failing = state_->next(form_->value())) {
        form_->validateField(*failing);
        return;
    }
}

// The busy test repeats the disabled button because this method is public and can be called
// without it.
void BoutiqueWizardView::back() {
    if (state_->busy()) return;
    if (state_->step() == 0) emit cancelled();
    else state_->previous();
}

// A second call during a running save is dropped. The form's values are taken at the call, so
// later typing doesn't alter what is submitted.
void BoutiqueWizardView::save() {
    if (state_->busy()) return;
    QPointer<BoutiqueWizardView> self(this);
    auto run = [](QPointer<BoutiqueWizardView> view, ToastCenter& toasts, QVariantMap values) -> QCoro::Task<void> {
        // Read before the wait, while the view is known to exist; it later picks between the added
        // and updated messages.
        const bool created = !view->state_->isUpdate();
        QCoro::Task<BoutiqueWizardState::Outcome> submitting = view->state_->submit(std::move(values));
        const BoutiqueWizardState::Outcome out = co_await submitting;
        // The sheet may be gone once the submit returns, so the view is tested before any further
        // use; in that case no toast is shown either.
        if (!view) co_return;
        if (out.field) {
            // Validates the whole form, so errors appear on every failing field while the toast
            // names just the one returned.
            view->form_->validate();
            MakeForm::errorMessage(toasts,
                                   trParams(QStringLiteral("form_field_missing"),
                                            {{QStringLiteral("champ"), AppTranslations::tr(BoutiqueWizardState::fieldLabelKey(*out.field))}}),
                                   AppTranslations::tr(QStringLiteral("error")));
            // A field of the first step failed: back to it, where its error shows.
            if (BoutiqueWizardState::stepFields(0).contains(*out.field)) view->state_->previous();
            co_return;
        }
        if (!out.ok) {
            MakeForm::errorMessage(toasts, AppTranslations::tr(out.errorKey), AppTranslations::tr(QStringLiteral("error")));
            co_return;
        }
        emit view->done(created);
    };
    runInBackground(run(self, in_.toasts, form_->value()), logBackgroundFailure(QStringLiteral("shop wizard")));
}

namespace BoutiqueWizardSheet {

BottomSheet* open(Inputs inputs, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("boutiqueWizardSheet"));
    sheet->setDismissible(false);
    sheet->setMaxPanelWidth(640);
    auto* grip = new QWidget;
    grip->setFixedSize(40, 4);
    grip->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(grip, "handle");
    sheet->panelLayout()->addSpacing(8);
    sheet->panelLayout()->addWidget(grip, 0, Qt::AlignHCenter);
    // Bound to the toast center itself, so the done handler can still use it after this function
    // returns and after the sheet is told to close. The center must outlive the sheet.
    ToastCenter& toasts = inputs.toasts;
    auto* view = new BoutiqueWizardView(std::move(inputs), sheet->panel());
    sheet->panelLayout()->addWidget(view, 1);
    QPointer<BottomSheet> guard(sheet);
    QObject::connect(view, &BoutiqueWizardView::cancelled, sheet, [guard] {
        if (guard) guard->close();
    });
    QObject::connect(view, &BoutiqueWizardView::done, sheet, [guard, &toasts](bool created) {
        if (guard) guard->close(true);
        MakeForm::successMessage(toasts, AppTranslations::tr(created ? QStringLiteral("shop_added_success") : QStringLiteral("shop_updated_success")),
                                 AppTranslations::tr(QStringLiteral("operation_successful")));
    });
    sheet->open();
    return sheet;
}

}  // namespace BoutiqueWizardSheet
