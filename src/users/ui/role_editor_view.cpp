/*
 * Draws the editor of one role and keeps it in step with a shared RoleEditorState. Control runs in
 * a circle: a click changes the state, then sync() reads the state back into the boxes, counts and
 * progress bar and emits selectionChanged(). No permission is stored in the widgets; only the
 * typed name lives here, and the owner reads it from nameEdit() when saving. The cards are built
 * once, from the groups visible at construction.
 */
#include "users/ui/role_editor_view.h"

#include "foundation/app_translations.h"
#include "roles/permission_labels.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString countText(int n, int total) { return QStringLiteral("%1 / %2").arg(n).arg(total); }

// The key serves as both the label's translation key and the object name.
QPushButton* bulkButton(const QString& key, QWidget* parent) {
    auto* b = new QPushButton(AppTranslations::tr(key), parent);
    b->setObjectName(key);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "outline");
    return b;
}

// A row that toggles its box when tapped anywhere.
class TapRow : public QWidget {
public:
    TapRow(QCheckBox* box, QWidget* parent) : QWidget(parent), box_(box) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the row cancels the tap. click() is used rather than setChecked()
        // because it emits clicked, the signal that changes the state.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) box_->click();
    }

private:
    QCheckBox* box_;
};
}  // namespace

RoleEditorView::RoleEditorView(std::shared_ptr<RoleEditorState> state, Options options, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), options_(options) {
    setObjectName(QStringLiteral("roleEditor"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("role_name"));
    name_->setPlaceholderText(AppTranslations::tr(QStringLiteral("role_name")));
    Theme::setLook(name_, "boxed");
    auto* nameLabel = HeadingKit::label(AppTranslations::tr(QStringLiteral("role_name")), HeadingKit::body(Theme::slate, 13, 600), this);
    // Built before it is placed, since the options decide whether it goes above or below the name.
    QWidget* progress = progressCard();
    if (options_.progressTop) l->addWidget(progress);
    l->addWidget(nameLabel);
    l->addWidget(name_);
    if (!options_.progressTop) l->addWidget(progress);

    auto* bulk = new QHBoxLayout;
    bulk->setSpacing(10);
    auto* all = bulkButton(QStringLiteral("select_all"), this);
    auto* none = bulkButton(QStringLiteral("deselect_all"), this);
    connect(all, &QPushButton::clicked, this, [this] {
        state_->selectAll();
        sync();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        state_->deselectAll();
        sync();
    });
    bulk->addWidget(all);
    bulk->addWidget(none);
    bulk->addStretch(1);
    l->addLayout(bulk);
    // groupCard() keeps the address of each group, so the loop must hand over the state's own
    // elements, not copies.
    for (const PermissionGroup& g : state_->visibleGroups()) l->addWidget(groupCard(g));
    l->addStretch(1);
    // Comes last, as it writes to the progress widgets and the boxes created above. Its
    // selectionChanged() goes out before an owner can connect, so owners fetch the first counts
    // themselves.
    load();
}

QWidget* RoleEditorView::progressCard() {
    auto* card = new Card(this);
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    auto* head = new QHBoxLayout;
    head->addWidget(HeadingKit::label(AppTranslations::tr(QStringLiteral("permissions")), HeadingKit::heading(15), card), 1);
    progressCount_ = HeadingKit::label(QString(), HeadingKit::heading(15), card);
    progressCount_->setObjectName(QStringLiteral("progressCount"));
    head->addWidget(progressCount_);
    l->addLayout(head);
    progress_ = new QProgressBar(card);
    // The bar counts in thousandths of the visible actions; sync() does the conversion.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    Theme::setLook(progress_, "meter");
    l->addWidget(progress_);
    return card;
}

QWidget* RoleEditorView::groupCard(const PermissionGroup& group) {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("group_") + group.key);
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 12, sm.top() + 8, sm.right() + 12, sm.bottom() + 8);
    l->setSpacing(2);
    // The values follow the order of GroupCard's fields. The count label is null here and set
    // below, before sync() can use it.
    GroupCard gc{&group, new QCheckBox(card), nullptr, new QWidget(card), new QToolButton(card), {}};
    gc.box->setObjectName(QStringLiteral("groupBox"));
    Theme::setLook(gc.box, "large");
    // Needed to show a partly selected group. A click on an empty box moves it to the partial
    // state first, but the sync() after toggleGroup() sets it from the state, so the user sees it
    // go straight to checked.
    gc.box->setTristate(true);
    auto* head = new QHBoxLayout;
    head->addWidget(gc.box);
    auto* title = HeadingKit::label(PermissionLabels::group(group.key), HeadingKit::heading(15), card);
    title->setWordWrap(true);
    title->setMinimumWidth(0);
    // The title's own width is ignored, so a long group name wraps instead of widening the card.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(title, 1);
    gc.count = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 13, 700), card);
    head->addWidget(gc.count);
    gc.chevron->setAutoRaise(true);
    gc.chevron->setObjectName(QStringLiteral("expand"));
    head->addWidget(gc.chevron);
    l->addLayout(head);
    auto* rl = new QVBoxLayout(gc.rows);
    rl->setContentsMargins(30, 2, 0, 4);
    rl->setSpacing(0);
    for (UserAction a : group.actions) {
        auto* box = new QCheckBox;
        box->setObjectName(UserActions::name(a));
        Theme::setLook(box, "large");
        auto* row = new TapRow(box, gc.rows);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 5, 0, 5);
        auto* text = HeadingKit::label(PermissionLabels::permission(a), HeadingKit::body(Theme::darkText, 14, 500), row);
        text->setWordWrap(true);
        h->addWidget(text, 1);
        box->setParent(row);
        h->addWidget(box);
        rl->addWidget(row);
        // Tied to clicked, which setChecked() does not emit; sync() can therefore set the boxes
        // without toggling the state again.
        connect(box, &QCheckBox::clicked, this, [this, a] {
            state_->toggle(a);
            sync();
        });
        gc.actions.emplace_back(a, box);
    }
    l->addWidget(gc.rows);
    gc.rows->setVisible(options_.expanded);
    gc.chevron->setIcon(Icons::icon(options_.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::slate, 22));
    connect(gc.chevron, &QToolButton::clicked, this, [rows = gc.rows, chevron = gc.chevron] {
        // isVisible() is also false while a parent is hidden, but the chevron can only be tapped
        // with its card on screen, so here it tells whether the rows are open.
        rows->setVisible(!rows->isVisible());
        chevron->setIcon(Icons::icon(rows->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::slate, 22));
    });
    // Points into the state's groups, which state_ keeps alive as long as this view.
    const PermissionGroup* g = &group;
    connect(gc.box, &QCheckBox::clicked, this, [this, g] {
        state_->toggleGroup(*g);
        sync();
    });
    // The connections above captured the widget pointers, not gc, so moving it leaves them valid.
    cards_.push_back(std::move(gc));
    return card;
}

void RoleEditorView::load() {
    const auto& selected = state_->selected();
    // Replaces what was typed. That is why a change of selection calls sync() alone, which leaves
    // the name field untouched.
    name_->setText(selected ? selected->nom : QString());
    name_->setReadOnly(state_->nameReadOnly());
    sync();
}

void RoleEditorView::sync() {
    const int n = state_->selectedCount();
    const int total = state_->total();
    progressCount_->setText(countText(n, total));
    // Multiplied before the integer division to keep the fraction: 7 of 20 gives 350, 1 of 3 gives
    // 333. With no visible action the bar stays at 0 instead of dividing by zero.
    progress_->setValue(total == 0 ? 0 : qMin(1000, n * 1000 / total));
    for (GroupCard& c : cards_) {
        // Keeps the box's change signals quiet while it is set from the state.
        const QSignalBlocker quiet(c.box);
        const RoleEditorState::Box b = state_->groupBox(*c.group);
        c.box->setCheckState(b == RoleEditorState::Box::Checked ? Qt::Checked
                             : b == RoleEditorState::Box::Mixed ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
        c.count->setText(countText(state_->groupSelected(*c.group), int(c.group->actions.size())));
        for (auto& [a, box] : c.actions) {
            const QSignalBlocker q(box);
            box->setChecked(state_->selection().contains(UserActions::name(a)));
        }
    }
    // Sent after every widget is up to date, and on each load as well as each click.
    emit selectionChanged();
}
