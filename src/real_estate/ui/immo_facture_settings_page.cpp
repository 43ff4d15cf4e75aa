/*
 * Builds the invoice settings form: the signatory, the stamp picture and the footer note. Each
 * text field writes into ImmoFactureSettingsState as it changes, so saving reads nothing back from
 * the widgets: save() validates, the state saves, then finish() hands the saved shop to the caller
 * and closes the sheet. The stamp's preview is drawn from the state's bytes and follows both the
 * state's signal and the box's size. Picking and saving run as coroutines that share ownership of
 * the state, so they can end after the page has gone.
 */
#include "real_estate/ui/immo_facture_settings_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_facture_settings_state.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/ui/immobilier_theme.h"
#include "session/boutique_keys.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace IfspK = BoutiqueKeys;
QString ifspTr(const QString& key) { return AppTranslations::tr(key); }

// Returns a fresh set of options, so a caller can add a validator or a line count to its own field
// without touching the others.
MakeForm::TextFieldOptions ifspText(const QString& initial, std::function<void(const QString&)> onChanged) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.onChanged = std::move(onChanged);
    o.look = FieldBox::Look::Module;
    o.padding = QMargins(0, 0, 0, 0);
    return o;
}
}  // namespace

ImmoFactureSettingsPage::ImmoFactureSettingsPage(ImmoUiSources sources, ShopSettingsService& service,
                                                 const ImmoFactureSettingsScreen::Args& args, Navigator& nav, Answer answer,
                                                 QWidget* parent)
    : ImmoCrudSheet(nav, QStringLiteral("immoFactureSettings"), QStringLiteral("receipt_long"), T("immo_invoice_settings_title"),
                    T("immo_invoice_settings_subtitle"), parent),
      sources_(sources), state_(std::make_shared<ImmoFactureSettingsState>(service, sources.picker, args.shop)),
      fields_(new FormState(this)), answer_(std::move(answer)) {
    // The field callbacks capture this plain pointer; it holds because state_ is never replaced
    // while the page lives.
    ImmoFactureSettingsState* st = state_.get();
    const FormBody form = formBody(QStringLiteral("immoFactureSettingsBody"));

    MakeForm::TextFieldOptions titre = ifspText(st->titreGerant(), [st](const QString& t) { st->setTitreGerant(t); });
    // The validator ignores the text it receives and asks the state, which relies on onChanged
    // having passed on each edit.
    titre.validator = [st](const QString&) { return st->titreError(); };
    const QList<QWidget*> signataire{
        MakeForm::textField(*fields_, ifspTr(QStringLiteral("signatory_title")), IfspK::titreGerant, titre),
        MakeForm::textField(*fields_, ifspTr(QStringLiteral("signatory_name")), IfspK::nomGerant,
                            ifspText(st->nomGerant(), [st](const QString& t) { st->setNomGerant(t); })),
    };

    auto* help = HeadingKit::label(T("immo_invoice_stamp_help"), ImmobilierTheme::subtitle(12));
    help->setWordWrap(true);
    preview_ = new Card;
    preview_->setObjectName(QStringLiteral("immoFactureCachet"));
    preview_->setBorderColor(Theme::border);
    preview_->setShadow(Qt::transparent, 0, 0);
    preview_->setFill(Theme::paleField);
    preview_->setTappable(true);
    preview_->setFixedHeight(160);
    preview_->setCursor(Qt::PointingHandCursor);
    auto* pv = new QVBoxLayout(preview_);
    pv->setContentsMargins(8, 8, 8, 8);
    picture_ = new QLabel(preview_);
    picture_->setObjectName(QStringLiteral("immoFactureCachetImage"));
    picture_->setAlignment(Qt::AlignCenter);
    // The picture follows the box's size; it never widens the sheet.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // An explicit minimum overrides the one a QLabel derives from its picture, so a large stamp
    // cannot keep the box from shrinking.
    picture_->setMinimumSize(1, 1);
    pv->addWidget(picture_, 1);
    placeholder_ = new QWidget(preview_);
    auto* ph = new QVBoxLayout(placeholder_);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->setSpacing(6);
    ph->addStretch(1);
    ph->addWidget(Icons::label(QStringLiteral("image"), Theme::slate, 32, placeholder_), 0, Qt::AlignHCenter);
    auto* invite = HeadingKit::label(T("immo_invoice_stamp_invite"), ImmobilierTheme::subtitle(13));
    invite->setAlignment(Qt::AlignCenter);
    invite->setWordWrap(true);
    ph->addWidget(invite);
    ph->addStretch(1);
    pv->addWidget(placeholder_, 1);
    connect(preview_, &Card::tapped, this, [this] { pickStamp(); });
    // The picture is scaled to the box's width, which is settled only by the layout, so each
    // resize has to draw it again.
    preview_->installEventFilter(this);
    connect(st, &ImmoFactureSettingsState::stampChanged, this, [this] { showStamp(); });
    // Shows the stamp already held by the state, or the invitation, without waiting for a signal.
    showStamp();

    MakeForm::TextFieldOptions pied = ifspText(st->piedFacture(), [st](const QString& t) { st->setPiedFacture(t); });
    pied.maxLine = 4;

    form.fields->addWidget(ImmoKit::formSection(T("immo_invoice_signatory"), QStringLiteral("draw"), signataire));
    form.fields->addWidget(ImmoKit::formSection(T("immo_invoice_stamp"), QStringLiteral("image"), {help, preview_}));
    form.fields->addWidget(ImmoKit::formSection(
        T("immo_invoice_footer"), QStringLiteral("note"),
        {MakeForm::textField(*fields_, ifspTr(QStringLiteral("invoice_footer_note")), IfspK::piedFacture, pied)}));
    form.fields->addStretch(1);
    auto* scroll = addScrolled(form.widget, QStringLiteral("immoFactureSettingsScroll"));
    // Moves the scroll area from the sheet's body to the form area. removeWidget only takes it out
    // of the layout; adding it to the other layout gives it its new parent.
    body()->removeWidget(scroll);
    formArea()->layout()->addWidget(scroll);
    footer_ = addCancelSaveFooter([this] { save(); });
    // Disabled while a save runs and enabled again when it ends, so that after a failure the user
    // can try again.
    connect(st, &ImmoFactureSettingsState::savingChanged, this, [this](bool saving) { footer_->setEnabled(!saving); });
}

ImmoFactureSettingsPage::~ImmoFactureSettingsPage() = default;

// Only looks at the resize and then passes it on, so the preview still handles its own event.
bool ImmoFactureSettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == preview_ && event->type() == QEvent::Resize) showStamp();
    return ImmoCrudSheet::eventFilter(watched, event);
}

// isHidden tells what showStamp last set, even before the page is on screen; isVisible would also
// depend on the parents being shown.
bool ImmoFactureSettingsPage::showsStamp() const { return placeholder_->isHidden(); }

// Either the picture or the placeholder shows, not both. Bytes that cannot be decoded count as no
// stamp and bring the invitation back.
void ImmoFactureSettingsPage::showStamp() {
    QPixmap pm;
    const std::optional<QByteArray> bytes = state_->stamp();
    const bool loaded = bytes && pm.loadFromData(*bytes);
    placeholder_->setVisible(!loaded);
    picture_->setVisible(loaded);
    if (!loaded) return;
    // The room is the box less its margins of 8 on each side: the width minus 16, and 160 - 16 =
    // 144 high. The lower bound of 1 keeps the size valid while the box is still very narrow.
    const QSize room(std::max(1, preview_->width() - 16), 144);
    // Reduced to the box, never enlarged past the picture's own size.
    const bool fits = pm.width() <= room.width() && pm.height() <= room.height();
    // In a box 416 wide the room is 400 by 144: a picture of 600 by 300 is reduced to 288 by 144,
    // one of 200 by 100 stays as it is.
    picture_->setPixmap(fits ? pm : pm.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The task never touches the page: a new stamp comes back through stampChanged, which redraws the
// preview if the page is still there.
void ImmoFactureSettingsPage::pickStamp() {
    runInBackground([](std::shared_ptr<ImmoFactureSettingsState> st) -> QCoro::Task<void> {
        QCoro::Task<void> picking = st->pickStamp();
        co_await picking;
    }(state_));
}

void ImmoFactureSettingsPage::save() {
    // Ignores a second request while one runs, then stops at invalid fields before anything is
    // sent.
    if (state_->saving()) return;
    if (!fields_->validate()) return;
    runInBackground([](QPointer<ImmoFactureSettingsPage> page, std::shared_ptr<ImmoFactureSettingsState> st,
                       ToastCenter* toasts) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        QCoro::Task<ImmoFactureSettingsState::Outcome> saving = st->save();
        const ImmoFactureSettingsState::Outcome out = co_await saving;
        // Switched off right after the wait and before the result is examined, so failure and
        // success both clear the indicator.
        MakeForm::waitWidget(false);
        // A failed save leaves the sheet open with what was typed; an empty message means nothing
        // is shown.
        if (!out.saved) {
            if (!out.message.isEmpty()) MakeForm::errorMessage(*toasts, out.message, out.title);
            co_return;
        }
        // If the page has closed meanwhile there is no one to answer, but the success is still
        // announced. When the outcome carries no shop, the state's own is handed over.
        if (page) page->finish(out.shop.value_or(st->shop()));
        MakeForm::successMessage(*toasts, out.message, out.title);
    }(QPointer<ImmoFactureSettingsPage>(this), state_, &sources_.toasts));
}

// Answers before closing, because answer_ belongs to the page that immoCloseModal takes off the
// stack.
void ImmoFactureSettingsPage::finish(const Boutique& saved) {
    if (answer_) answer_(saved);
    immoCloseModal();
}

void registerImmoFactureSettingsScreen(ImmoUiSources sources) {
    // Without the settings service the screen is not registered at all, so the pointer
    // dereferenced in the factory below is never null.
    if (!sources.shopSettings) return;
    ShopSettingsService* service = sources.shopSettings;
    ScreenPages<ImmoFactureSettingsScreen>::add([sources, service](const ImmoFactureSettingsScreen::Args& args, Navigator& nav,
                                                                   ScreenPages<ImmoFactureSettingsScreen>::Answer answer) -> QWidget* {
        // The real-estate opening is the documents managers'; the shop's own settings have theirs.
        if (!ImmoPermissions(sources.immo.session).canGenerateDocuments()) return nullptr;
        return new ImmoFactureSettingsPage(sources, *service, args, nav, [answer](Boutique b) { answer(std::move(b)); });
    });
}
