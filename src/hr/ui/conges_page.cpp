/*
 * Shows a shop's leave requests on the shared request page and adds what is particular to leave:
 * the status and kind filters, the detail sheet and the decision dialog. The list, its rows and
 * the rights live in CongesPageState, which the constructor hands to the base. A row number is
 * turned into a Conge once, at the tap, and the sheet or dialog then works on that copy. A
 * confirmed decision goes back to the state, which carries it out.
 */
#include "hr/ui/conges_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/conge_form_screen.h"
#include "hr/conges_page_state.h"
#include "hr/employer_keys.h"
#include "hr/fmt_date_short.h"
#include "hr/ui/employer_avatar.h"
#include "hr/ui/statut_tone.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString cpTr(const QString& key) { return AppTranslations::tr(key); }

HrRequestPage::Look congesLook() {
    HrRequestPage::Look look;
    look.name = QStringLiteral("conges");
    look.titleKey = trKey("leaves");
    look.emptyKey = trKey("no_leaves_yet");
    look.emptyIcon = QStringLiteral("calendar");
    look.newKey = trKey("new_leave_request");
    look.tableMinWidth = 1050;
    look.columns = HrRequestPage::periodColumns();
    return look;
}

// The detail sheet's label and value rows, the label column 110 wide.
void cpRow(QGridLayout* g, const QString& labelKey, const QString& value) {
    // Every call appends below the rows already there, so the order of the calls is the order on
    // screen.
    const int r = g->rowCount();
    auto* l = new QLabel(cpTr(labelKey));
    l->setFixedWidth(110);
    l->setWordWrap(true);
    Theme::setText(l, 13, 600, Theme::Tone::slate);
    auto* v = new QLabel(value);
    v->setWordWrap(true);
    // Reasons and comments are free text; without this QLabel would guess the format and could
    // render typed markup instead of showing it.
    v->setTextFormat(Qt::PlainText);
    Theme::setText(v, 14, 600, Theme::Tone::ink);
    g->addWidget(l, r, 0, Qt::AlignTop);
    g->addWidget(v, r, 1, Qt::AlignTop);
}
}  // namespace

CongesPage::CongesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : HrRequestPage(sources, nav, new CongesPageState(HrRequestPageSources{sources.hr, sources.store, statutTone}, std::move(shop)),
                    congesLook(), parent) {
    // Taken as a plain pointer for the filter callbacks, which must therefore not run once the
    // state is gone.
    CongesPageState* st = &state();
    QList<QPair<QVariant, QString>> statuses;
    // The combos carry the string key, not the enum, so both callbacks below have to go back
    // through fromKey().
    for (StatutConge s : StatutConges::all()) statuses << qMakePair(QVariant(StatutConges::key(s)), StatutConges::labelKey(s));
    QList<QPair<QVariant, QString>> kinds;
    for (TypeConge t : TypeConges::all()) kinds << qMakePair(QVariant(TypeConges::key(t)), TypeConges::labelKey(t));
    QWidget* status = filterCombo(
        trKey("status"), statuses,
        [st](const QVariant& v) {
            // An invalid variant stands for no choice and clears the filter; a valid one holds one
            // of the keys listed above.
            st->setStatusFilter(v.isValid() ? std::optional<StatutConge>(StatutConges::fromKey(v.toString())) : std::nullopt);
        },
        QStringLiteral("congesStatusFilter"));
    QWidget* type = filterCombo(
        trKey("type"), kinds,
        [st](const QVariant& v) { st->setTypeFilter(v.isValid() ? std::optional<TypeConge>(TypeConges::fromKey(v.toString())) : std::nullopt); },
        QStringLiteral("congesTypeFilter"));
    // The right is read here once, for the layout; openNew() asks for it again at each call.
    build(filterRow(status, type), st->canManage());
}

// Unchecked cast, valid because the constructor creates the base's state as a CongesPageState.
CongesPageState& CongesPage::state() const { return static_cast<CongesPageState&>(requestState()); }

void CongesPage::openNew() {
    if (!state().canManage()) return;
    // The lambda captures nothing and gets everything as parameters: these live in the coroutine's
    // frame, whereas captures would vanish with the temporary lambda at the first suspension. The
    // navigator is passed by reference, so it must outlive the opened form. The form's answer is
    // not used here.
    runInBackground([](Navigator& nav, CongeFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<CongeFormScreen>(std::move(args));
        co_await opening;
    }(nav_, CongeFormScreen::Args{state().shop()}));
}

void CongesPage::tapRow(int row) {
    const std::optional<Conge> c = state().congeAt(row);
    // The row may no longer exist when the tap is handled; then no sheet opens.
    if (!c) return;
    const QString nom = c->employer.value(EmployerKeys::nom).toString();
    const QString kind = cpTr(TypeConges::labelKey(c->type));
    const QString statut = cpTr(StatutConges::labelKey(c->statut));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("congeDetail"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(20, 8, 20, 16);
    v->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    const docdb::Value photo = c->employer.value(QStringLiteral("photo"));
    // Only a string counts as a photo; a missing or other value is passed on as no photo at all,
    // with the name still given to the avatar.
    auto* avatar = new EmployerAvatar(nom, photo.isString() ? std::optional<QString>(photo.toString()) : std::nullopt, 48, &sources_.images);
    head->addWidget(avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(nom);
    name->setWordWrap(true);
    Theme::setText(name, 16, 700, Theme::Tone::ink);
    texts->addWidget(name);
    auto* kindLabel = new QLabel(kind);
    Theme::setText(kindLabel, 13, 500, Theme::Tone::slate);
    texts->addWidget(kindLabel);
    head->addLayout(texts, 1);
    head->addWidget(ModulePageUi::statusChip(state().statusColor(StatutConges::key(c->statut)), statut), 0, Qt::AlignTop);
    v->addLayout(head);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    cpRow(grid, trKey("status"), statut);
    cpRow(grid, trKey("type"), kind);
    cpRow(grid, trKey("start_date"), fmtDateShort(std::optional<QDateTime>(c->dateDebut)));
    cpRow(grid, trKey("end_date"), fmtDateShort(std::optional<QDateTime>(c->dateFin)));
    cpRow(grid, trKey("days_short"), QString::number(c->nbJoursCalendaires()));
    // An absent reason and an empty one are treated alike: the row is left out rather than shown
    // blank. The comment follows the same rule.
    if (c->motif && !c->motif->isEmpty()) cpRow(grid, trKey("reason"), *c->motif);
    if (c->commentaire && !c->commentaire->isEmpty()) cpRow(grid, trKey("comment"), *c->commentaire);
    v->addLayout(grid);
    v->addStretch(1);
    // The labels were filled from the copy and are connected to nothing, so a sheet already open
    // keeps the values it had at the tap.
    ModulePageUi::showSheet(body, this, QStringLiteral("calendar"), nom, kind, 0.6);
}

void CongesPage::decide(int row, bool approve) {
    const std::optional<Conge> c = state().congeAt(row);
    // Three conditions guard the dialog: the row exists, the request is still pending and the user
    // may decide. openDecision() repeats none of them, so another caller has to check them first.
    if (c && c->statut == StatutConge::enAttente && state().canDecide()) openDecision(*c, approve);
}

// Builds one dialog for both outcomes; approve selects the title, the label and look of the
// confirm button, and the value handed to the state. The decision itself is taken in the confirm
// handler, not by this call.
FormDialog* CongesPage::openDecision(const Conge& conge, bool approve) {
    auto* dialog = new FormDialog(window(), 440, 0.8);
    dialog->setObjectName(QStringLiteral("congeDecisionDialog"));
    QVBoxLayout* l = dialog->cardLayout();
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(14);
    QWidget* card = dialog->card();
    auto* title = HeadingKit::label(cpTr(approve ? QStringLiteral("approve_leave_request") : QStringLiteral("refuse_leave_request")),
                                    HeadingKit::heading(18), card);
    title->setObjectName(QStringLiteral("congeDecisionTitle"));
    title->setWordWrap(true);
    l->addWidget(title);
    auto* who = new QLabel(conge.employer.value(EmployerKeys::nom).toString() + QStringLiteral(" • ") + cpTr(TypeConges::labelKey(conge.type)), card);
    who->setWordWrap(true);
    who->setTextFormat(Qt::PlainText);
    Theme::setText(who, 14, 700, Theme::Tone::ink);
    l->addWidget(who);
    auto* comment = new QPlainTextEdit(card);
    comment->setObjectName(QStringLiteral("congeDecisionComment"));
    Theme::setLook(comment, "module");
    // Tab moves on to the buttons instead of being typed into the comment.
    comment->setTabChangesFocus(true);
    // Room for two lines plus 24 pixels: a line spacing of 18 gives 18 * 2 + 24 = 60.
    comment->setFixedHeight(comment->fontMetrics().lineSpacing() * 2 + 24);
    l->addWidget(new FieldBox(cpTr(QStringLiteral("comment_optional")), comment, FieldBox::Look::Module, card));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    auto* cancel = new QPushButton(cpTr(QStringLiteral("cancel")), card);
    cancel->setObjectName(QStringLiteral("congeDecisionCancel"));
    Theme::setLook(cancel, "outlined");
    auto* confirm = new QPushButton(cpTr(approve ? QStringLiteral("approve") : QStringLiteral("refuse")), card);
    confirm->setObjectName(QStringLiteral("congeDecisionConfirm"));
    Theme::setLook(confirm, approve ? "primary" : "danger");
    for (QPushButton* b : {cancel, confirm}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
    }
    actions->addWidget(cancel, 1);
    actions->addWidget(confirm, 1);
    l->addLayout(actions);
    // The dialog is created on the window, not on the page, so either can disappear before the
    // other; both handlers test their pointers for that reason.
    QPointer<FormDialog> self(dialog);
    QPointer<CongesPage> page(this);
    connect(cancel, &QPushButton::clicked, dialog, [self] {
        if (self) self->close();
    });
    // The request is captured by value, so the decision concerns the one shown in the dialog even
    // if the list has changed or moved meanwhile. The bare comment pointer is sound because the
    // field belongs to the dialog's card and the dialog is the connection's context.
    connect(confirm, &QPushButton::clicked, dialog, [self, page, comment, conge, approve] {
        // Read before the dialog closes, since the field belongs to it.
        const QString typed = comment->toPlainText();
        // If the page is gone, nothing is decided and the dialog merely closes.
        if (page) page->state().decide(conge, approve, typed);
        // The true tells a confirmed close from the cancel button's plain close().
        if (self) self->close(true);
    });
    dialog->open();
    return dialog;
}
