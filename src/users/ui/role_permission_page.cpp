/*
 * Runs the roles page: a list beside an editor on a wide window, one or the other on a compact
 * one. Both panels read a single RoleEditorState; actions change that state and call rebuild(),
 * which throws the panels away and makes new ones. Loading, saving and deleting run as background
 * coroutines that hold the state by shared pointer and the page by QPointer, so leaving the page
 * does not pull the state from under them. New roles are made in a bottom sheet with a state of
 * its own.
 */
#include "users/ui/role_permission_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "roles/permission_labels.h"
#include "roles/role_permission_service.h"
#include "shell/ui/module_page_frame.h"
#include "users/role_editor_state.h"
#include "users/ui/role_editor_view.h"
#include "ui/bottom_sheet.h"
#include "ui/card_delegate.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace {
// Carries the flag that fillRoles() stores and RoleTileDelegate reads for the stripe's colour.
constexpr int kSystemRole = QueryListModel::FirstAreaRole;

// System roles in orange, the others in green, as a stripe along the card's edge.
class RoleTileDelegate : public CardDelegate {
public:
    using CardDelegate::CardDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base paints first, so that the stripe lies over the card.
        CardDelegate::paint(p, option, index);
        const QRect card = option.rect.marginsRemoved(Card::shadowMargins());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(index.data(kSystemRole).toBool() ? Theme::orange : Theme::brand);
        // Starts 14 below the card's top and ends 14 above its bottom: a card 72 high gets a
        // stripe 44 high.
        p->drawRoundedRect(QRectF(card.left() + 1, card.top() + 14, 4, card.height() - 28), 2, 2);
        p->restore();
    }
};

// The badge is created empty; the caller fills it through badgeOut.
QWidget* sectionHeader(const QString& text, QLabel** badgeOut, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(4, 0, 4, 0);
    auto* t = HeadingKit::label(text.toUpper(), HeadingKit::heading(14), w);
    l->addWidget(t);
    auto* badge = new QLabel(w);
    badge->setObjectName(QStringLiteral("headerBadge"));
    Theme::setLook(badge, "badge");
    l->addWidget(badge);
    l->addStretch(1);
    if (badgeOut) *badgeOut = badge;
    return w;
}

// look: a filled button's ("primary round", "danger round", ...).
QPushButton* footerButton(const QString& text, const QString& name, const char* look, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.picker);
    Theme::setLook(b, look);
    return b;
}

QScrollArea* scrolled(QWidget* inner) {
    auto* s = new QScrollArea;
    // The content takes the viewport's width, so with the sideways bar off, long labels wrap and
    // only the height scrolls.
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(s);
    s->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    s->setWidget(inner);
    return s;
}

QString failureText(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

RolePermissionPage::RolePermissionPage(Boutique shop, Utilisateur user, RolePermissionService& roles, ToastCenter& toasts, Navigator& nav,
                                       QWidget* parent)
    : QWidget(parent),
      shop_(std::move(shop)),
      user_(std::move(user)),
      roles_(roles),
      toasts_(toasts),
      state_(std::make_shared<RoleEditorState>(shop_, user_, roles_)),
      model_(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("RolePermissionPage"));
    auto* content = new QWidget;
    host_ = new QVBoxLayout(content);
    host_->setContentsMargins(16, 14, 16, 14);
    ModulePageSetup setup;
    setup.title = T("roles_permissions");
    setup.shop = shop_;
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout follows the width it gets (wide or compact): the wide one's minimum must
    // not hold a phone-sized window open.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);
    // Without the right to manage users the page ends at this label: no load is started and no
    // role change is listened to. resizeEvent() and updateBar() test for this case too.
    if (!state_->accessAllowed()) {
        auto* denied = new QLabel(T("access_denied"), content);
        denied->setObjectName(QStringLiteral("accessDenied"));
        denied->setAlignment(Qt::AlignCenter);
        Theme::setText(denied, Theme::tokens().type.title, 700, Theme::Tone::ink);
        host_->addWidget(denied);
        return;
    }
    refresh_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("refresh"), T("refresh"), [this] { reload(); });
    fab_ = ModulePageUi::fab(T("new_role"), [this] { openCreateSheet(); });
    fab_->setObjectName(QStringLiteral("newRole"));
    // A child of the page, outside the frame's layouts, so it can float over the content;
    // resizeEvent() places it.
    fab_->setParent(this);
    // The compact editor's way back returns to the list instead of leaving.
    frame_->setBackOverride([this] {
        if (!compact_ || !state_->editorOpen()) return false;
        state_->setEditorOpen(false);
        rebuild();
        return true;
    });
    connect(&roles_, &RolePermissionService::rolesChanged, this, [this] {
        // A full rebuild is needed only when the awaited role got selected and the editor must
        // show it. Other changes refill the list alone, which leaves a name being typed in the
        // editor untouched.
        if (state_->rolesUpdated()) rebuild();
        else fillRoles();
    });
    // Gives the page a body at once; reload() builds it again when the roles have arrived.
    rebuild();
    reload();
}

RolePermissionPage::~RolePermissionPage() = default;

void RolePermissionPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ModulePageUi::placeFab(fab_);
    const bool compact = isMobile(ScreenMetrics{QSizeF(e->size()), devicePixelRatioF()});
    // Rebuilds only when the width crosses between wide and compact, because a rebuild makes a new
    // editor and loses the typed name. The access test keeps panels off a page that shows only the
    // refusal.
    if (compact != compact_ && state_->accessAllowed()) {
        compact_ = compact;
        rebuild();
    }
}

void RolePermissionPage::reload() {
    // One load at a time; a second request while one runs is dropped.
    if (state_->loading()) return;
    QPointer<RolePermissionPage> self(this);
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine's frame; captures would be gone with the temporary lambda once the task suspends.
    // Only the toast centre stays a reference, so it must outlive the task.
    runInBackground(
        [](QPointer<RolePermissionPage> page, std::shared_ptr<RoleEditorState> s, ToastCenter& toasts) -> QCoro::Task<void> {
            auto p = page;
            if (p) p->updateBar();
            std::optional<QString> failure;
            try {
                co_await s->load();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            // The page may have been closed while the load was suspended; the state is still
            // there, held by s.
            if (!p) co_return;
            if (failure) MakeForm::errorMessage(toasts, *failure, T("error"));
            // Runs after a failure too, which takes the waiting mark away and enables the refresh
            // button again.
            p->rebuild();
        }(self, state_, toasts_),
        logBackgroundFailure(QStringLiteral("roles editor load")));
}

void RolePermissionPage::updateBar() {
    // Still unset while the constructor is running and on the refusal page.
    if (!refresh_) return;
    // Only the compact editor counts as editing, as it covers the list. The wide layout shows both
    // and keeps the page's own title, refresh and new-role buttons.
    const bool editing = compact_ && state_->editorOpen();
    const auto& sel = state_->selected();
    frame_->setTitle(editing ? (sel ? PermissionLabels::role(sel->nom) : T("new_role")) : T("roles_permissions"));
    refresh_->setVisible(!editing);
    refresh_->setEnabled(!state_->loading());
    fab_->setVisible(!editing);
    if (auto* back = frame_->findChild<QToolButton*>(QStringLiteral("backButton")))
        back->setToolTip(editing ? T("roles_back_to_list") : QString());
}

// The one way the panels change. Everything shown must therefore be in state_, saving_ or compact_
// before the call; text typed in the name field is not carried over.
void RolePermissionPage::rebuild() {
    if (body_) {
        // Deleted later, not at once: rebuild() is often called from a click inside this body, and
        // the clicked widget must survive until its signal returns. Hiding it keeps the old panels
        // from showing until then.
        body_->hide();
        host_->removeWidget(body_);
        body_->deleteLater();
    }
    // These point into the old body. The compact layout makes only one panel, so those of the
    // other must read as null.
    editor_ = nullptr;
    list_ = nullptr;
    saveButton_ = deleteButton_ = nullptr;
    body_ = new QWidget;
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The waiting mark is for a first load only; with roles already known, a refresh keeps the
    // panels in place.
    if (state_->loading() && state_->roles().empty()) {
        auto* wait = new QLabel(QStringLiteral("…"), body_);
        wait->setAlignment(Qt::AlignCenter);
        row->addWidget(wait);
    } else if (!compact_) {
        row->addWidget(listPanel(), 2);
        row->addWidget(editorPanel(), 3);
    } else {
        row->addWidget(state_->editorOpen() ? editorPanel() : listPanel(), 1);
    }
    host_->addWidget(body_);
    // Comes after the panels, since it also marks the selected row in the new list.
    fillRoles();
    updateBar();
}

QWidget* RolePermissionPage::listPanel() {
    auto* panel = new QWidget;
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QLabel* badge = nullptr;
    l->addWidget(sectionHeader(T("roles_list"), &badge, panel));
    badge->setText(QString::number(state_->roles().size()));
    if (compact_ && !state_->roles().empty()) {
        auto* hint = HeadingKit::label(T("roles_tap_to_edit"), HeadingKit::body(Theme::slate, 13, 500), panel);
        hint->setWordWrap(true);
        l->addWidget(hint);
    }
    list_ = new QListView(panel);
    list_->setObjectName(QStringLiteral("rolesList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Theme::setLook(list_, "clear");
    list_->viewport()->setAutoFillBackground(false);
    // A view does not own its delegate, so the list is made its parent and both go together.
    list_->setItemDelegate(new RoleTileDelegate(list_));
    // The model belongs to the page and serves each new list in turn.
    list_->setModel(model_);
    // On a compact layout a tap opens the editor over the list, so no row stays marked.
    list_->setSelectionMode(compact_ ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { selectRow(i.row()); });
    auto* stackHost = new QWidget(panel);
    auto* stack = new QStackedLayout(stackHost);
    stack->addWidget(list_);
    auto* empty = ModulePageUi::emptyState(QStringLiteral("admin_panel_settings"), T("no_roles"));
    stack->addWidget(empty);
    stack->setCurrentWidget(state_->roles().empty() ? empty : static_cast<QWidget*>(list_));
    l->addWidget(stackHost, 1);
    return panel;
}

// Fills the model in the order of roles(), which selectRow() relies on to turn a row back into a
// role.
void RolePermissionPage::fillRoles() {
    const std::vector<RolePermission> roles = state_->roles();
    model_->clear();
    const auto& sel = state_->selected();
    int selectedRow = -1;
    for (const RolePermission& r : roles) {
        auto* item = new QStandardItem(PermissionLabels::role(r.nom));
        item->setData(QStringLiteral("%1 %2").arg(state_->tileCount(r)).arg(T("permissions")), QueryListModel::SubtitleRole);
        if (r.isSystem) {
            item->setData(T("system_role"), QueryListModel::BadgeRole);
            item->setData(Theme::orange, QueryListModel::BadgeColorRole);
        }
        item->setData(r.isSystem, kSystemRole);
        // A role may have no id yet, so the name is compared as well. The row is taken before the
        // append, when rowCount() equals the index the item is about to get.
        if (sel && sel->id == r.id && sel->nom == r.nom) selectedRow = model_->rowCount();
        model_->appendRow(item);
    }
    // Setting the current index emits no clicked, so this does not run selectRow() and start
    // another rebuild.
    if (list_ && !compact_ && selectedRow >= 0) list_->setCurrentIndex(model_->index(selectedRow, 0));
}

QWidget* RolePermissionPage::editorPanel() {
    auto* panel = new QWidget;
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QLabel* badge = nullptr;
    // The compact layout has no header here, as the title bar names the role; badge then stays
    // null and count() does nothing.
    if (!compact_) l->addWidget(sectionHeader(state_->selected() ? T("edit_role") : T("new_role"), &badge, panel));
    // Wide: groups open, progress under the name. Compact: groups closed, progress on top.
    editor_ = new RoleEditorView(state_, {!compact_, compact_});
    l->addWidget(scrolled(editor_), 1);
    const auto count = [this, badge] {
        if (badge) badge->setText(QStringLiteral("%1 / %2").arg(state_->selectedCount()).arg(state_->total()));
    };
    // The panel is the connection's context, so the link ends with the badge it writes to.
    connect(editor_, &RoleEditorView::selectionChanged, panel, count);
    // The view's first selectionChanged() was sent from its constructor, before this connection,
    // so the first count is fetched by hand.
    count();
    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    // System roles and a role not yet saved get no delete button.
    if (state_->mayDelete()) {
        deleteButton_ = footerButton(T("delete"), QStringLiteral("delete"), "danger round", panel);
        deleteButton_->setEnabled(!saving_);
        connect(deleteButton_, &QPushButton::clicked, this, &RolePermissionPage::askDelete);
        footer->addWidget(deleteButton_, 1);
    }
    saveButton_ = footerButton(saving_ ? QStringLiteral("…") : T("save"), QStringLiteral("save"), "primary round", panel);
    // The buttons are made anew on each rebuild, so saving_ is what keeps them disabled while a
    // save or delete runs.
    saveButton_->setEnabled(!saving_);
    connect(saveButton_, &QPushButton::clicked, this, &RolePermissionPage::save);
    footer->addWidget(saveButton_, 2);
    // The floating button keeps its corner beside the footer.
    if (!compact_ && fab_) footer->addSpacing(fab_->sizeHint().width() + 16);
    l->addLayout(footer);
    return panel;
}

void RolePermissionPage::selectRow(int row) {
    const std::vector<RolePermission> roles = state_->roles();
    // Guards against a row that the present roles no longer have.
    if (row < 0 || row >= int(roles.size())) return;
    state_->selectRole(roles[size_t(row)]);
    if (compact_) state_->setEditorOpen(true);
    rebuild();
}

void RolePermissionPage::save() {
    if (saving_ || !editor_) return;
    // Read before rebuild() below, which replaces the editor and fills its field from the selected
    // role again.
    const QString name = editor_->nameEdit()->text().trimmed();
    if (name.isEmpty()) {
        MakeForm::errorMessage(toasts_, T("role_name_required"), T("error"));
        return;
    }
    // Set before the rebuild, so the new buttons come up disabled and a second save or delete is
    // refused.
    saving_ = true;
    rebuild();
    QPointer<RolePermissionPage> self(this);
    runInBackground(
        [](QPointer<RolePermissionPage> page, std::shared_ptr<RoleEditorState> s, QString n, ToastCenter& toasts) -> QCoro::Task<void> {
            auto p = page;
            const std::optional<QString> failure = co_await s->save(n);
            // The outcome is told even if the page has been closed; only the lines after the test
            // of p need it.
            if (failure) MakeForm::errorMessage(toasts, failureText(*failure), T("error"));
            else MakeForm::successMessage(toasts, T("role_saved_success"), T("success"));
            if (!p) co_return;
            // Cleared before the rebuild, or the new buttons would stay disabled.
            p->saving_ = false;
            p->rebuild();
        }(self, state_, name, toasts_),
        logBackgroundFailure(QStringLiteral("role save")));
}

void RolePermissionPage::askDelete() {
    const auto& sel = state_->selected();
    if (!sel || !state_->mayDelete() || saving_) return;
    // Taken when the question is asked: it decides whether another role is selected after the
    // deletion.
    const bool wide = !compact_;
    MessageBox::ConfirmOptions options;
    options.onCancelText = T("cancel");
    options.onConfirmText = T("delete");
    options.onConfirmColor = Theme::errorRed;
    QPointer<RolePermissionPage> self(this);
    MessageBox::confirm(
        AppTranslations::trParams(QStringLiteral("delete_role_confirm"), {{QStringLiteral("name"), PermissionLabels::role(sel->nom)}}),
        [self, wide, s = state_, &toasts = toasts_] {
            ModalOverlay::closeTop(QVariant(), self);
            // The page can go away while the question is open.
            if (!self) return;
            self->saving_ = true;
            self->rebuild();
            runInBackground(
                [](QPointer<RolePermissionPage> page, std::shared_ptr<RoleEditorState> st, bool w, ToastCenter& toasts) -> QCoro::Task<void> {
                    auto p = page;
                    const std::optional<QString> failure = co_await st->deleteSelected();
                    if (!p) co_return;
                    // The wide editor sits beside the list, so it moves on to the first remaining
                    // role. On a compact layout deleteSelected() has already closed the editor,
                    // and the list comes back with none selected.
                    if (!failure && w && !st->roles().empty()) st->selectRole(st->roles().front());
                    if (failure) MakeForm::errorMessage(toasts, failureText(*failure), T("error"));
                    else MakeForm::successMessage(toasts, T("role_deleted_success"), T("success"));
                    p->saving_ = false;
                    p->rebuild();
                }(self, s, wide, toasts),
                logBackgroundFailure(QStringLiteral("role delete")));
        },
        T("delete_role"), options, this);
}

// Opens the sheet that creates a role. Its state is separate from the page's, so ticking boxes
// here leaves the role being edited alone; it is never loaded, hence has no selected role, and its
// save() writes a new one.
BottomSheet* RolePermissionPage::openCreateSheet() {
    auto sheetState = std::make_shared<RoleEditorState>(shop_, user_, roles_);
    auto* sheet = new BottomSheet(this, 0.92, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("createRoleSheet"));
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    auto* view = new RoleEditorView(sheetState, {false, false});
    const auto subtitle = [sheetState] {
        return QStringLiteral("%1 / %2 %3").arg(sheetState->selectedCount()).arg(sheetState->total()).arg(T("permissions"));
    };
    QWidget* header = HeadingKit::sheetHeader(QStringLiteral("admin_panel_settings"), subtitle(), T("new_role"));
    l->addWidget(header);
    auto* inner = new QWidget;
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(16, 8, 16, 8);
    il->addWidget(view);
    l->addWidget(scrolled(inner), 1);
    // The header's subtitle follows the selection.
    connect(view, &RoleEditorView::selectionChanged, header, [header, subtitle] {
        // The subtitle label is found again by the " / " in its text, so subtitle() must keep that
        // separator and the sheet's title must not contain it.
        const QList<QLabel*> labels = header->findChildren<QLabel*>();
        for (QLabel* label : labels)
            if (label->text().contains(QStringLiteral(" / "))) label->setText(subtitle());
    });
    auto* footer = new QWidget;
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(16, 8, 16, 16);
    fl->setSpacing(12);
    auto* cancel = footerButton(T("cancel"), QStringLiteral("cancel"), "slate round", footer);
    auto* save = footerButton(T("save"), QStringLiteral("save"), "primary round", footer);
    fl->addWidget(cancel, 1);
    fl->addWidget(save, 2);
    l->addWidget(footer);
    QPointer<BottomSheet> s(sheet);
    connect(cancel, &QPushButton::clicked, sheet, [s] {
        if (s) s->close();
    });
    QPointer<RolePermissionPage> self(this);
    ToastCenter& toasts = toasts_;
    // The sheet is the context, so the handler and the widget pointers it captured end together.
    connect(save, &QPushButton::clicked, sheet, [=, &toasts] {
        const QString name = view->nameEdit()->text().trimmed();
        if (name.isEmpty()) {
            MakeForm::errorMessage(toasts, T("role_name_required"), T("error"));
            return;
        }
        // Taken at the tap, as the page may be gone or resized by the time the save is done.
        const bool compact = self && self->compact_;
        // Stops a second tap from creating the role twice.
        save->setEnabled(false);
        cancel->setEnabled(false);
        save->setText(QStringLiteral("…"));
        runInBackground(
            [](QPointer<RolePermissionPage> page, QPointer<BottomSheet> sh, std::shared_ptr<RoleEditorState> st, QString n,
               bool c, QPushButton* saveB, QPushButton* cancelB, ToastCenter& toasts) -> QCoro::Task<void> {
                auto p = page;
                auto sheetPtr = sh;
                const std::optional<QString> failure = co_await st->save(n);
                if (failure) {
                    MakeForm::errorMessage(toasts, failureText(*failure), T("error"));
                    // The buttons are children of the sheet, so its pointer tells whether they
                    // still exist. The sheet stays open with its name and boxes for another try.
                    if (sheetPtr) {
                        saveB->setEnabled(true);
                        cancelB->setEnabled(true);
                        saveB->setText(T("save"));
                    }
                    co_return;
                }
                if (sheetPtr) sheetPtr->close();
                if (p) {
                    // The sheet's state is not the page's, so the role is handed over by name. If
                    // the table does not list it yet, the page's rolesChanged handler selects it
                    // when it arrives.
                    p->state_->selectByName(n);
                    // A compact page goes straight to the editor of the new role.
                    if (c) p->state_->setEditorOpen(true);
                    p->rebuild();
                }
                MakeForm::successMessage(toasts, T("role_saved_success"), T("success"));
            }(self, s, sheetState, name, compact, save, cancel, toasts),
            logBackgroundFailure(QStringLiteral("role create")));
    });
    sheet->open();
    // Put off to the next turn of the event loop, after the sheet has been opened; with the field
    // as context, nothing runs if it is deleted before that.
    QTimer::singleShot(0, view->nameEdit(), [e = view->nameEdit()] { e->setFocus(); });
    return sheet;
}
