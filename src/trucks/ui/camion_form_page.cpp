/*
 * Builds a two-step truck form and ties it to a CamionFormState. Edits go from the fields into the
 * state, the buttons ask the state to move, and its changed signal brings refresh() to redraw the
 * step, the errors and the button texts. Widgets of both steps are built once and only shown or
 * hidden, so moving between steps keeps what was typed. A save passes the new id to the answer
 * callback and then calls the close callback. The registration at the end supplies those callbacks
 * for pages opened through the navigator.
 */
#include "trucks/ui/camion_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "trucks/camion_form_state.h"
#include "trucks/camion_keys.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace CfpKeys = CamionKeys;

// A short form: the dialog is narrower than a sheet.
constexpr int kCfpMaxWidth = 560;

QString cfpTr(const QString& key) { return AppTranslations::tr(key); }

}  // namespace

// args is taken by value, so its shop and truck can be moved into the state. The widgets are built
// from that state, which therefore has to exist before the body runs.
CamionFormPage::CamionFormPage(TruckSources sources, ToastCenter& toasts, CamionFormScreen::Args args, std::function<void(QString)> answer,
                               std::function<void()> close, QWidget* parent)
    : CamionFormFrame(kCfpMaxWidth, parent),
      state_(new CamionFormState(sources, std::move(args.shop), std::move(args.camion), this)),
      form_(new FormState(this)),
      toasts_(toasts),
      answer_(std::move(answer)),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("camionFormPage"));
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;

    auto* head = new QWidget;
    auto* hv = new QVBoxLayout(head);
    hv->setContentsMargins(sp.x4, sp.xxl, sp.x4, sp.m);
    hv->setSpacing(sp.m);
    hv->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("local_shipping"), cfpTr(state_->headerKey())));
    auto* steps = new QWidget;
    steps->setObjectName(QStringLiteral("camionFormSteps"));
    auto* sh = new QHBoxLayout(steps);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(sp.m);
    counter_ = new QLabel;
    counter_->setObjectName(QStringLiteral("camionFormCounter"));
    Theme::setText(counter_, type.small, 600, Theme::Tone::slate);
    sh->addWidget(counter_);
    // One bar per step; the equal stretch shares the width left by the counter, and refresh() sets
    // the colours.
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QWidget;
        bar->setFixedHeight(4);
        bar->setAutoFillBackground(true);
        bars_ << bar;
        sh->addWidget(bar, 1);
    }
    hv->addWidget(steps);
    stepTitle_ = new QLabel;
    stepTitle_->setObjectName(QStringLiteral("camionFormStepTitle"));
    stepTitle_->setWordWrap(true);
    Theme::setText(stepTitle_, type.large, 700, Theme::Tone::ink);
    hv->addWidget(stepTitle_);
    panelLayout()->addWidget(head);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(sp.x4, sp.s, sp.x4, sp.l);
    bv->setSpacing(sp.s);
    // Builds one text field. The same key reads the initial value, names the field in the form,
    // receives the edits and finds the box again in refresh(). The change handler holds its own
    // copy of the key because it outlives this call.
    const auto field = [this](QVBoxLayout* into, const QString& key, const QString& label, int lines, Qt::InputMethodHints hints) {
        MakeForm::TextFieldOptions o;
        o.initialValue = state_->text(key).value_or(QString());
        o.maxLine = lines;
        o.keyboardType = hints;
        o.look = FieldBox::Look::Module;
        o.padding = QMargins(0, 4, 0, 4);
        o.onChanged = [this, key](const QString& t) { state_->setText(key, t); };
        QWidget* w = MakeForm::textField(*form_, cfpTr(label), key, o);
        // The pointer is null if the field holds no FieldBox; refresh() checks for that.
        boxes_.insert(key, w->findChild<FieldBox*>());
        into->addWidget(w);
    };
    identity_ = new QWidget;
    identity_->setObjectName(QStringLiteral("camionIdentityStep"));
    auto* iv = new QVBoxLayout(identity_);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(sp.s);
    field(iv, CfpKeys::immatriculation, trKey("camion_plate"), 1, Qt::ImhPreferUppercase);
    field(iv, CfpKeys::marque, trKey("camion_brand"), 1, Qt::ImhNone);
    field(iv, CfpKeys::modele, trKey("camion_model"), 1, Qt::ImhNone);
    field(iv, CfpKeys::annee, trKey("camion_year"), 1, Qt::ImhDigitsOnly);
    bv->addWidget(identity_);

    driver_ = new QWidget;
    driver_->setObjectName(QStringLiteral("camionDriverStep"));
    auto* dv = new QVBoxLayout(driver_);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->setSpacing(sp.s);
    QList<MakeForm::ComboItem> statuts;
    // The combo carries each status as an int, and the change handler casts it back to the enum.
    for (CamionStatut s : CamionStatuts::all) statuts.push_back({int(s), cfpTr(CamionStatuts::labelKey(s))});
    MakeForm::ComboOptions co;
    co.initialValue = int(state_->statut());
    co.look = FieldBox::Look::Module;
    co.padding = QMargins(0, 4, 0, 4);
    co.onChanged = [this](const QVariant& v) {
        // An invalid variant would convert to 0 and pass for a real choice, so it is ignored.
        if (v.isValid()) state_->setStatut(CamionStatut(v.toInt()));
    };
    dv->addWidget(MakeForm::comboBox(*form_, cfpTr(trKey("camion_status")), statuts, CfpKeys::statut, co));
    field(dv, CfpKeys::chauffeurNom, trKey("camion_driver_name"), 1, Qt::ImhNone);
    field(dv, CfpKeys::chauffeurTelephone, trKey("camion_driver_phone"), 1, Qt::ImhDialableCharactersOnly);
    field(dv, CfpKeys::notes, trKey("note"), 3, Qt::ImhNone);
    bv->addWidget(driver_);
    // Takes up spare height, so the fields stay at the top when the body is taller than they need.
    bv->addStretch(1);
    scroll->setWidget(body);
    panelLayout()->addWidget(scroll, 1);
    // Comes after setWidget(), since setBody() watches the widget the scroll area holds at that
    // moment.
    setBody(scroll);

    QWidget* actions = CheckoutUiTheme::sheetActions(
        cfpTr(state_->backKey()),
        [this] {
            // The state decides what going back means; the page closes only when goBack() returns
            // true.
            if (state_->goBack()) close_();
        },
        [this] { state_->goNext(); }, cfpTr(state_->nextKey()));
    // Both buttons are found by object name. refresh() uses them without a null check, so these
    // names must match the ones sheetActions() gives and the lookup must precede the first
    // refresh().
    back_ = actions->findChild<QPushButton*>(QStringLiteral("sheetActionsCancel"));
    next_ = actions->findChild<QPushButton*>(QStringLiteral("sheetActionsConfirm"));
    panelLayout()->addWidget(actions);

    connect(state_, &CamionFormState::changed, this, &CamionFormPage::refresh);
    connect(state_, &CamionFormState::busyChanged, this, [this](bool busy) {
        // Remembers that the wait display is on, so the destructor can end it if the page goes
        // away while the state is busy.
        waiting_ = busy;
        MakeForm::waitWidget(busy);
    });
    connect(state_, &CamionFormState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    connect(state_, &CamionFormState::savedCamion, this, [this](const QString& id) {
        // Closed first, then the caller hears of the save.
        const auto answer = answer_;
        // The caller may pass no callback, and calling an empty std::function would throw.
        if (answer) answer(id);
        close_();
    });
    // The signals only report later changes, so this first call fills in the counter, title and
    // bars and hides the step that is not current.
    refresh();
}

// Once the page is gone no busyChanged(false) can reach it, so a wait still showing is ended here.
CamionFormPage::~CamionFormPage() {
    if (waiting_) MakeForm::waitWidget(false);
}

// Redraws from the state alone and can be called at any time after construction.
void CamionFormPage::refresh() {
    counter_->setText(state_->stepCounter());
    for (int i = 0; i < bars_.size(); ++i) {
        QPalette pal = bars_[i]->palette();
        // Bars up to the current step are filled: at step 0 only the first has the brand colour,
        // at step 1 both do.
        pal.setColor(QPalette::Window, i <= state_->step() ? Theme::brand : Theme::border);
        bars_[i]->setPalette(pal);
    }
    stepTitle_->setText(cfpTr(state_->stepTitleKey()));
    // Showing one step and hiding the other changes the height of the body, which the frame's
    // event filter picks up to fit the panel again.
    identity_->setVisible(state_->step() == CamionFormState::identityStep);
    driver_->setVisible(state_->step() == CamionFormState::driverStep);
    // Only text fields are in boxes_; the status combo is not, so no error is set on it here.
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        if (it.value()) it.value()->setError(state_->error(it.key()));
    back_->setText(cfpTr(state_->backKey()));
    next_->setText(cfpTr(state_->nextKey()));
}

// The factory copies sources but keeps a reference to toasts, which must outlive every page opened
// through it.
void registerCamionFormScreen(TruckSources sources, ToastCenter& toasts) {
    ScreenPages<CamionFormScreen>::add(
        [sources, &toasts](const CamionFormScreen::Args& args, Navigator& nav, ScreenPages<CamionFormScreen>::Answer answer) -> QWidget* {
            Navigator* n = &nav;
            // The page leaves the stack through its navigator, while it is there.
            auto self = std::make_shared<QPointer<QWidget>>();
            // The close callback is needed before the page pointer exists, so it shares a QPointer
            // that is filled in right after construction. Once the page is deleted the pointer
            // reads null and back() is not called, which would otherwise take another screen off
            // the stack.
            auto* page = new CamionFormPage(sources, toasts, args, std::move(answer), [self, n] {
                if (*self) n->back();
            });
            *self = page;
            return page;
        });
}
