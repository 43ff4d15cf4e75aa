/*
 * Shows a shop's actors as one painted list and runs what its rows offer. Search, kind and view
 * mode go into the page's state, whose list model feeds the view; a change of view mode, a new
 * failure text or a crossing of the phone width rebuilds the view and its delegate through
 * buildList. Buttons are painted, not widgets, so a tap is matched against the delegate's
 * rectangles and then passes through run, which checks the rights again. Form, export and
 * anonymisation run as coroutines that hold the page by a guarded pointer.
 */
#include "real_estate/ui/immo_acteurs_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "pdf/pdf_printing.h"
#include "real_estate/immo_acteurs_state.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immo_screens.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/ui/immo_acteur_form_page.h"
#include "real_estate/ui/immo_facture_settings_page.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"
#include "ui/view_mode_toggle.h"

#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using IapAction = ImmoActeurDelegate::Action;
QString iapTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

// The state is a child of the page and goes with it. The controls are made first and buildList
// comes last, because it reads the toggle, the host layout and the button.
ImmoActeursPage::ImmoActeursPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), state_(new ImmoActeursState(sources.immo, sources.store, std::move(shop), this)) {
    setObjectName(QStringLiteral("immoActeursPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    toggle_ = new ViewModeToggle(state_->tableMode());
    toggle_->setObjectName(QStringLiteral("immoActeursToggle"));
    // The toggle writes to the state alone; the redraw comes back through tableModeChanged, so a
    // mode changed elsewhere takes the same path.
    connect(toggle_, &ViewModeToggle::flipped, state_, [this](bool table) { state_->setTableMode(table); });
    v->addWidget(new ImmoAppBar(nav, T("immo_acteurs_title"), QString(), {toggle_}, nullptr, this));

    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("immoActeursType"));
    Theme::setLook(kind_, "module");
    // The item data -1 stands for no filter. For example, choosing the first entry gives k = -1
    // and setKind receives nullopt, while the other entries carry the integer of their kind.
    kind_->addItem(T("immo_label_tous"), -1);
    for (TypeActeur t : {TypeActeur::proprietaire, TypeActeur::locataire, TypeActeur::gestionnaire})
        kind_->addItem(ImmoShownLabel::of(ActeurImmobilier::typeLabelFrom(t)), int(t));
    // The activated signal comes from a user's choice, not from setting the index in code.
    connect(kind_, &QComboBox::activated, state_, [this](int i) {
        const int k = kind_->itemData(i).toInt();
        state_->setKind(k < 0 ? std::nullopt : std::optional<TypeActeur>(TypeActeur(k)));
    });
    QWidget* panel = ImmoKit::filterPanel(T("immo_acteurs_search"), [this](const QString& t) { state_->setSearch(t); },
                                          new FieldBox(T("type"), kind_, FieldBox::Look::Module));
    v->addWidget(panel);

    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(12, 8, 12, 0);
    v->addLayout(listHost_, 1);

    // Without the right to modify, fab_ stays null, which is why later uses test it.
    if (state_->canModify()) {
        fab_ = ImmoKit::fab(T("immo_acteur_new"), [this] { openForm(std::nullopt); });
        fab_->setObjectName(QStringLiteral("immoActeursFab"));
        fab_->setParent(this);
        // Changing a widget's parent hides it, so it has to be shown again. It stands outside the
        // layout and is positioned by placeFab.
        fab_->show();
    }
    // A failure shows what failed, not "no actor": the panel is made again with its text.
    connect(state_->list(), &QueryListModel::failed, this, [this](const QString&, const QString& message) {
        // A model that keeps failing with the same text does not cause a rebuild each time.
        if (message == failure_) return;
        failure_ = message;
        // Queued so that the model's signal has finished before buildList clears the views that
        // use that model.
        QMetaObject::invokeMethod(this, [this] { buildList(); }, Qt::QueuedConnection);
    });
    connect(state_, &ImmoActeursState::tableModeChanged, this, [this](bool table) {
        toggle_->setTable(table);
        buildList();
    });
    buildList();
}

ImmoActeursPage::~ImmoActeursPage() = default;

// Decides both what the delegate offers and what run accepts. With every right, a tenant's table
// row gives edit, remove, export and anonymise, in that order, and the same tenant's card gives
// the first two. A row without an actor gives an empty list.
QList<IapAction> ImmoActeursPage::actionsOf(int row) const {
    QList<IapAction> out;
    const std::optional<ActeurImmobilier> a = state_->acteurAt(row);
    if (!a) return out;
    if (state_->canModify()) out << IapAction::edit;
    if (state_->canDelete()) out << IapAction::remove;
    // Cards carry no personal-data action; the table's row does, for a tenant.
    if (builtTable_ && state_->showsPersonalData(*a)) out << IapAction::exporter << IapAction::anonymise;
    return out;
}

// Replaces the whole view, since cards and table differ in delegate, header and object name. The
// built flags record which layout stands, for the resize check and for actionsOf, which must know
// it before the new delegate asks for actions.
void ImmoActeursPage::buildList() {
    const bool phone = ListPageViews::windowIsMobile(this);
    const bool table = state_->tableShown(phone);
    builtMobile_ = phone;
    builtTable_ = table;
    built_ = true;
    toggle_->followLayout(phone);
    // Both list_ and status_ are assigned anew below, so a pointer to the old list must not be
    // kept across this call.
    clearLayout(listHost_);
    list_ = ModulePageUi::paintedList(table ? QStringLiteral("immoActeursTable") : QStringLiteral("immoActeursCards"), fab_ ? 80 : 0);
    list_->setModel(state_->list());
    // The view does not take ownership of its delegate, so the list is given as parent and the
    // delegate goes with it.
    auto* delegate = new ImmoActeurDelegate(table, [this](int row) { return actionsOf(row); }, list_);
    list_->setItemDelegate(delegate);
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) { tapRow(row, at); });
    QWidget* content = table ? ImmoKit::adaptiveList(QStringLiteral("immoActeursTableCard"), ImmoActeurDelegate::columns(), true, list_)
                             : static_cast<QWidget*>(list_);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("people");
    texts.emptyTitle = T("immo_acteurs_empty");
    texts.emptySubtitle = T("immo_acteurs_empty_hint");
    texts.errorSubtitle = failure_;
    status_ = new ModelStatusView(state_->list(), content, texts);
    status_->setObjectName(QStringLiteral("immoActeursStatus"));
    listHost_->addWidget(status_, 1);
    if (fab_) ModulePageUi::placeFab(fab_);
}

// Both the row's rectangle and the tap are in viewport coordinates, so they compare directly even
// when the list is scrolled. The first button hit runs and ends the call; the fallback applies
// when no button was hit.
void ImmoActeursPage::tapRow(int row, const QPoint& inViewport) {
    auto* delegate = qobject_cast<ImmoActeurDelegate*>(list_->itemDelegate());
    const QRect cell = list_->visualRect(state_->list()->index(row));
    if (delegate)
        for (const auto& [action, square] : delegate->actionRects(cell, row))
            if (square.contains(inViewport)) return run(action, row);
    // A table row opens the form for those who may edit; a card does nothing by itself.
    if (builtTable_ && state_->canModify()) run(IapAction::edit, row);
}

// Repeats the checks because it can be called without a tap. Export on a card is refused here, as
// the card's action list lacks it. An edit for a row that no longer exists passes the first test
// and stops at the missing actor.
void ImmoActeursPage::run(IapAction action, int row) {
    if (!actionsOf(row).contains(action) && !(action == IapAction::edit && state_->canModify())) return;
    // A copy, so the action keeps its actor even if the live list moves its rows while a dialog is
    // open.
    const std::optional<ActeurImmobilier> a = state_->acteurAt(row);
    if (!a) return;
    switch (action) {
    case IapAction::edit: return openForm(*a);
    case IapAction::remove: return confirmDelete(*a);
    case IapAction::exporter:
        if (state_->showsPersonalData(*a)) exportActeur(*a);
        return;
    case IapAction::anonymise:
        if (state_->showsPersonalData(*a)) confirmAnonymize(*a);
        return;
    }
}

// An absent actor opens an empty form, a present one edits it. No kind is imposed in either case,
// as the last argument is nullopt.
void ImmoActeursPage::openForm(std::optional<ActeurImmobilier> acteur) {
    if (!state_->canModify()) return;
    runInBackground([](QPointer<ImmoActeursPage> page, Navigator& nav, ImmoActeurFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoActeurFormScreen>(std::move(args));
        const std::optional<ActeurImmobilier> saved = co_await opening;
        // The live list brings the change; a redraw shows it at once.
        if (page && saved && page->list_) page->list_->viewport()->update();
    }(QPointer<ImmoActeursPage>(this), nav_, ImmoActeurFormScreen::Args{state_->shop(), std::move(acteur), std::nullopt}));
}

// The actor is captured by value and the page by a guarded pointer, because the answer comes after
// this method has returned.
void ImmoActeursPage::confirmDelete(const ActeurImmobilier& a) {
    if (!state_->canDelete()) return;
    QPointer<ImmoActeursPage> self(this);
    MessageBox::confirm(
        ImmoActeursState::deleteMessage(a),
        [self, a] {
            // Closes whatever modal is on top, so it comes first, while that is still the
            // confirmation.
            ModalOverlay::closeTop();
            if (!self) return;
            MakeForm::waitWidget(true);
            // The removal answers directly, without a coroutine: an empty text means success,
            // anything else is the reason shown.
            const QString why = self->state_->remove(a);
            MakeForm::waitWidget(false);
            if (!why.isEmpty()) return MakeForm::errorMessage(self->sources_.toasts, why, T("error"));
            MakeForm::successMessage(self->sources_.toasts, ImmoActeursState::deletedMessage(), T("success"));
        },
        ImmoActeursState::deleteTitle(), {}, window());
}

void ImmoActeursPage::exportActeur(const ActeurImmobilier& a) {
    runInBackground([](QPointer<ImmoActeursPage> page, ImmoActeursState* st, ImmoUiSources sources, ActeurImmobilier who) -> QCoro::Task<void> {
        QCoro::Task<ImmoActeursState::Export> reading = st->exportData(std::move(who));
        const ImmoActeursState::Export out = co_await reading;
        // If the page is gone the export is dropped: neither an error nor the share step follows.
        if (!page) co_return;
        if (!out.error.isEmpty()) {
            MakeForm::errorMessage(sources.toasts, out.error, T("error"));
            co_return;
        }
        QCoro::Task<void> sharing = sources.share.share(out.json, out.fileName);
        co_await sharing;
    }(QPointer<ImmoActeursPage>(this), state_, sources_, a));
}

// Does not test the right itself; run does so before calling it.
void ImmoActeursPage::confirmAnonymize(const ActeurImmobilier& a) {
    QPointer<ImmoActeursPage> self(this);
    MessageBox::confirm(
        iapTr(QStringLiteral("immo_gdpr_anonymize_confirm")),
        [self, a] {
            ModalOverlay::closeTop();
            if (!self) return;
            // Unlike the export, the outcome is announced even when the page has closed, since the
            // data has been changed by then. That is why the toast centre is passed separately
            // from the page.
            runInBackground([](QPointer<ImmoActeursPage> page, ImmoActeursState* st, ToastCenter* toasts, ActeurImmobilier who) -> QCoro::Task<void> {
                MakeForm::waitWidget(true);
                QCoro::Task<QString> anonymising = st->anonymize(std::move(who));
                const QString why = co_await anonymising;
                MakeForm::waitWidget(false);
                if (!why.isEmpty()) {
                    MakeForm::errorMessage(*toasts, why, T("error"));
                    co_return;
                }
                if (page && page->list_) page->list_->viewport()->update();
                MakeForm::successMessage(*toasts, iapTr(QStringLiteral("immo_gdpr_anonymized")), T("success"));
            }(self, self->state_, &self->sources_.toasts, a));
        },
        iapTr(QStringLiteral("immo_gdpr_anonymize")), {}, window());
}

// Rebuilds when the phone limit is crossed, not at every resize, but moves the floating button
// each time. The built_ flag keeps out events that arrive before the first build.
void ImmoActeursPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (built_ && ListPageViews::windowIsMobile(this) != builtMobile_) buildList();
    if (fab_) ModulePageUi::placeFab(fab_);
}

// The constructor may have built the list before the page stood in its final window, so the width
// class is checked again on showing.
void ImmoActeursPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (built_ && ListPageViews::windowIsMobile(this) != builtMobile_) buildList();
    if (fab_) ModulePageUi::placeFab(fab_);
}

void registerImmoActeurScreens(ImmoUiSources sources) {
    RoutePages<ImmoActeursPageArgs>::add([sources](const ImmoActeursPageArgs& args, Navigator& nav) -> QWidget* {
        // Whoever may not consult the actors is refused however the page is reached.
        if (!ImmoPermissions(sources.immo.session).canConsultActeurs()) return nullptr;
        return new ImmoActeursPage(sources, args.shop, nav);
    });
    registerImmoActeurFormScreen(sources);
    registerImmoFactureSettingsScreen(sources);
}
