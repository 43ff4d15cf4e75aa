/*
 * Builds the sheet that creates or edits one biometric terminal and carries out its save. Inputs
 * are filled from PointageDeviceFormState before they are connected; from then on each edit is
 * written straight back to it. The state's signals drive the widgets in return: errors in the
 * boxes, the footer's enabled state and the address card. The switch and the address card are made
 * only for an existing terminal, so the card's pointers stay null for a new one. A successful save
 * shows its message, answers the id and then leaves the stack.
 */
#include "hr/ui/pointage_device_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/pointage_device_form_state.h"
#include "hr/pointage_device_keys.h"
#include "session/session_user_source.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace PDevPK = PointageDeviceKeys;
QString pdevPageTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

// The state is built in the initialiser list because the body needs it at once: titleKey() picks
// the sheet's title and the inputs read their starting values from it.
PointageDeviceFormPage::PointageDeviceFormPage(HrUiSources sources, const PointageDeviceFormScreen::Args& args, Navigator& nav,
                                               Answer answer, QWidget* parent)
    : ModuleSheetPage(nav, parent),
      sources_(sources),
      state_(std::make_unique<PointageDeviceFormState>(sources.hr, args.shop, args.existing, sources.callables)),
      answer_(std::move(answer)) {
    buildSheet({QStringLiteral("pointageDeviceFormPage"), QStringLiteral("fingerprint"), pdevPageTr(state_->titleKey()),
                pdevPageTr(QStringLiteral("biometric_device_form_sub"))});
    const FormBody form = formBody(QStringLiteral("pointageDeviceForm"));
    QVBoxLayout* v = form.fields;

    auto* brand = new QComboBox;
    brand->setObjectName(PDevPK::marque);
    Theme::setLook(brand, "module");
    for (PointageDeviceBrand b : PointageDeviceBrands::all()) brand->addItem(PointageDeviceBrands::label(b), PointageDeviceBrands::key(b));
    // findData() gives -1 when the stored make matches no listed key; max() turns that into row 0.
    // Setting the row here writes nothing to the state, since activated fires only on a user's
    // choice.
    brand->setCurrentIndex(std::max(0, brand->findData(state_->text(PDevPK::marque))));
    PointageDeviceFormState* st = state_.get();
    // The state is the context object, so the connection ends with it. It is destroyed with the
    // page's members, before the QWidget base deletes the child inputs, so the raw pointer in the
    // lambda is not used after that.
    connect(brand, &QComboBox::activated, st, [st, brand](int i) { st->setText(PDevPK::marque, brand->itemData(i).toString()); });
    auto* brandBox = new FieldBox(pdevPageTr(QStringLiteral("device_brand")), brand, FieldBox::Look::Module);
    v->addWidget(moduleFormSection(pdevPageTr(QStringLiteral("device_info")), QStringLiteral("fingerprint"),
                                   {textField(PDevPK::nom, QStringLiteral("device_name_required"), false),
                                    textField(PDevPK::serialNumber, QStringLiteral("device_serial_required"), false), brandBox}));
    v->addWidget(moduleFormSection(pdevPageTr(QStringLiteral("network_optional")), QStringLiteral("lan"),
                                   {textField(PDevPK::ipAddress, QStringLiteral("ip_address_optional"), true),
                                    textField(PDevPK::port, QStringLiteral("port_optional"), true)}));
    if (state_->existing()) {
        auto* active = new SwitchButton(pdevPageTr(QStringLiteral("device_active")));
        active->setObjectName(PDevPK::actif);
        active->setChecked(state_->actif());
        connect(active, &SwitchButton::toggled, st, [st](bool on) { st->setActif(on); });
        v->addWidget(moduleFormSection(pdevPageTr(QStringLiteral("device_status")), QStringLiteral("check_circle"), {active}));
        v->addWidget(addressCard());
    }
    v->addStretch(1);

    addScrolled(form.widget, QStringLiteral("pointageDeviceFormScroll"));

    QWidget* footer = addCancelSaveFooter([this] { save(); });
    connect(st, &PointageDeviceFormState::errorsChanged, this, &PointageDeviceFormPage::showErrors);
    // Disabling the footer disables the buttons inside it, so a second press cannot start another
    // save while one is running.
    connect(st, &PointageDeviceFormState::savingChanged, footer, [footer](bool saving) { footer->setEnabled(!saving); });
    if (state_->existing()) {
        // Connected before the load starts, so a status change made during loadAddress() already
        // reaches the card. The load runs in the background because a constructor cannot await it.
        connect(st, &PointageDeviceFormState::addressChanged, this, &PointageDeviceFormPage::showAddress);
        runInBackground(st->loadAddress());
    }
}

// Defined here because the header only forward-declares PointageDeviceFormState, and unique_ptr
// needs the complete type to delete it.
PointageDeviceFormPage::~PointageDeviceFormPage() = default;

// Makes one labelled input bound to the state. The same name serves as the state's key, the
// input's object name and the key in boxes_, which is how showErrors() matches an error to its
// box.
QWidget* PointageDeviceFormPage::textField(const QString& name, const QString& labelKey, bool numeric) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    Theme::setLook(edit, "module");
    edit->setText(state_->text(name));
    // A hint for on-screen keyboards only: it filters nothing typed on a physical one, so the
    // state can still receive other characters.
    if (numeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    PointageDeviceFormState* st = state_.get();
    // textEdited, unlike textChanged, stays silent when code calls setText(), so only the user's
    // typing is written to the state.
    connect(edit, &QLineEdit::textEdited, st, [st, name](const QString& t) { st->setText(name, t); });
    auto* box = new FieldBox(pdevPageTr(labelKey), edit, FieldBox::Look::Module);
    box->setObjectName(name + QStringLiteral("Box"));
    boxes_.insert(name, box);
    return box;
}

// Builds the card and fills address_, notice_, retry_ and copy_, which showAddress() then switches
// according to the load's status.
QWidget* PointageDeviceFormPage::addressCard() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("biometricWebhookCard"));
    card->setBorderColor(Theme::alpha(Theme::brand, 0.35));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(QStringLiteral("lan"), Theme::brand, 20, card));
    auto* title = new QLabel(pdevPageTr(QStringLiteral("biometric_webhook_url")), card);
    title->setWordWrap(true);
    Theme::setText(title, 14, 700, Theme::Tone::ink);
    head->addWidget(title, 1);
    v->addLayout(head);
    auto* hint = new QLabel(pdevPageTr(QStringLiteral("biometric_webhook_hint")), card);
    hint->setObjectName(QStringLiteral("biometricWebhookHint"));
    hint->setWordWrap(true);
    Theme::setText(hint, 13, 500, Theme::Tone::slate);
    v->addWidget(hint);
    // One line to select and scroll through: an address has no place to wrap.
    address_ = new QLineEdit(card);
    address_->setObjectName(QStringLiteral("biometricWebhookAddress"));
    address_->setReadOnly(true);
    Theme::setLook(address_, "boxed");
    v->addWidget(address_);
    notice_ = new QLabel(card);
    notice_->setObjectName(QStringLiteral("biometricWebhookNotice"));
    notice_->setWordWrap(true);
    Theme::setText(notice_, 13, 500, Theme::Tone::slate);
    v->addWidget(notice_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    retry_ = new QPushButton(Icons::icon(QStringLiteral("refresh"), Theme::brand, 18), pdevPageTr(QStringLiteral("retry")), card);
    retry_->setObjectName(QStringLiteral("biometricWebhookRetry"));
    retry_->setFlat(true);
    // Runs the same load as the constructor; its result comes back through the addressChanged
    // connection made there.
    connect(retry_, &QPushButton::clicked, this, [this] { runInBackground(state_->loadAddress()); });
    actions->addWidget(retry_);
    copy_ = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Theme::brand, 18), pdevPageTr(QStringLiteral("copy_server_url")), card);
    copy_->setObjectName(QStringLiteral("biometricWebhookCopy"));
    copy_->setFlat(true);
    copy_->setCursor(Qt::PointingHandCursor);
    connect(copy_, &QPushButton::clicked, this, &PointageDeviceFormPage::copyServerAddress);
    actions->addWidget(copy_);
    v->addLayout(actions);
    // Has to come last: showAddress() tests only address_ for null before it uses the other three
    // widgets. It gives the card its right look before any signal arrives.
    showAddress();
    return card;
}

// Derives the whole card from one status: ready shows the address and the copy button, failed
// shows the error and the retry button, and the remaining statuses show the notice alone.
void PointageDeviceFormPage::showAddress() {
    if (!address_) return;
    using S = PointageDeviceFormState::AddressStatus;
    const S s = state_->addressStatus();
    // Emptied outside ready, so an address from an earlier load does not linger in the hidden
    // field.
    address_->setText(s == S::ready ? state_->pushAddress() : QString());
    // setText() leaves the cursor at the end, which would scroll a long address to its tail;
    // position 0 shows its beginning.
    address_->setCursorPosition(0);
    address_->setVisible(s == S::ready);
    switch (s) {
    case S::none:
    case S::loading: notice_->setText(QStringLiteral("…")); break;
    case S::ready: notice_->clear(); break;
    case S::notConfigured: notice_->setText(pdevPageTr(QStringLiteral("biometric_server_not_configured"))); break;
    case S::failed: notice_->setText(state_->addressError()); break;
    }
    notice_->setVisible(s != S::ready);
    copy_->setVisible(s == S::ready);
    retry_->setVisible(s == S::failed);
}

// Copies serverAddress(), not the pushAddress() text shown in the field. When it is empty, nothing
// is copied and no message appears.
void PointageDeviceFormPage::copyServerAddress() {
    if (state_->serverAddress().isEmpty()) return;
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(state_->serverAddress());
    MakeForm::successMessage(sources_.toasts, pdevPageTr(QStringLiteral("biometric_server_url_copied")), pdevPageTr(QStringLiteral("copied")));
}

void PointageDeviceFormPage::save() {
    const PointageDeviceFormState::Outcome outcome = state_->save();
    // No message here: field errors reach the boxes through errorsChanged and showErrors(). This
    // case and the failed one both keep the sheet open with what was typed.
    if (outcome.kind == PointageDeviceFormState::Outcome::Kind::invalid) return;
    if (outcome.kind == PointageDeviceFormState::Outcome::Kind::failed) {
        MakeForm::errorMessage(sources_.toasts, outcome.message, outcome.title);
        return;
    }
    MakeForm::successMessage(sources_.toasts, outcome.message, outcome.title);
    // An empty std::function would throw when called, hence the test. back() comes last, so no
    // member is used once the page has left the stack.
    if (answer_) answer_(outcome.deviceId);
    nav().back();
}

void PointageDeviceFormPage::showErrors() {
    // Goes through all the boxes, not just those in error, so a corrected field is also brought up
    // to date.
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) it.value()->setError(state_->errorOf(it.key()));
}

void registerPointageDeviceFormScreen(HrUiSources sources) {
    ScreenPages<PointageDeviceFormScreen>::add([sources](const PointageDeviceFormScreen::Args& args, Navigator& nav,
                                                         ScreenPages<PointageDeviceFormScreen>::Answer answer) -> QWidget* {
        // The right is checked at each opening, not at registration, so a change of user or rights
        // counts from the next opening.
        if (!sources.hr.session.can(UserAction::gererPointages)) return nullptr;
        return new PointageDeviceFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
    });
}
