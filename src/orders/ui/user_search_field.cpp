/*
 * Wires a line edit, a completer pop-up and two buttons to a UserSearchFieldState, which owns the
 * text, the matching and the choice. A keystroke goes to the state first; its signals come back to
 * update the edit, the clear button and the list model, and clientChanged is passed on to the
 * host. The completer only displays rows, since the state has already filtered them. The customer
 * query starts at the first show, and the layout flips between a row and a column as the width
 * changes.
 */
#include "orders/ui/user_search_field.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "orders/ui/client_registration_sheet.h"
#include "orders/user_search_field_state.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QBoxLayout>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 58;
constexpr int kMaxVisibleRows = 6;
constexpr int kBadgeRole = Qt::UserRole + 1;
constexpr int kPhoneRole = Qt::UserRole + 2;

// Draws a suggestion: the round initial, the name and the phone on a line each.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (option.state & QStyle::State_Selected) p->fillRect(r, Theme::alpha(Theme::brand, 0.10));
        else p->fillRect(r, Qt::white);
        // The badge is centred in the 58-pixel row, the name takes 9 to 29 from the top and the
        // phone 30 to 48. In a row 300 wide starting at 0 the badge ends at 47, so the text starts
        // at 59 and has 299 - 59 - 12 = 228 pixels before it is elided.
        const QRect badge(r.left() + 12, r.center().y() - 18, 36, 36);
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::alpha(Theme::brand, 0.14));
        p->drawEllipse(badge);
        p->setPen(Theme::brand);
        p->setFont(Theme::font(15, 800));
        p->drawText(badge, Qt::AlignCenter, index.data(kBadgeRole).toString());
        const int x = badge.right() + 12;
        const int w = r.right() - x - 12;
        p->setFont(Theme::font(14, 700));
        p->setPen(Theme::darkText);
        const QFontMetrics nameMetrics(p->font());
        p->drawText(QRect(x, r.top() + 9, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, w));
        p->setFont(Theme::font(12, 500));
        p->setPen(Theme::slate);
        const QFontMetrics phoneMetrics(p->font());
        p->drawText(QRect(x, r.top() + 30, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    phoneMetrics.elidedText(index.data(kPhoneRole).toString(), Qt::ElideRight, w));
        p->setPen(Theme::alpha(Theme::border, 0.8));
        p->drawLine(r.bottomLeft() + QPoint(12, 0), r.bottomRight() - QPoint(12, 0));
        p->restore();
    }
};

}  // namespace

// The state's suggestions as rows; none when nothing matches, and the pop-up then hides.
class SuggestionModel : public QAbstractListModel {
public:
    explicit SuggestionModel(const UserSearchFieldState& state, QObject* parent) : QAbstractListModel(parent), state_(state) {}
    // The rows live in the state and are already replaced when this runs; the reset makes the
    // pop-up ask for the count and the data again.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(state_.suggestions().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // An index kept from a longer list answers an empty value instead of reading past the
        // suggestions.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Customer& c = state_.suggestions().at(size_t(index.row()));
        switch (role) {
        case Qt::DisplayRole: return c.nom;
        case Qt::EditRole: return c.searchText();
        case kBadgeRole: return UserSearchFieldState::badgeOf(c.nom);
        case kPhoneRole: return c.telephone.value_or(QString());
        default: return {};
        }
    }

private:
    const UserSearchFieldState& state_;
};

UserSearchField::UserSearchField(const SessionUserSource& session, const Boutique& shop, docdb::Database db, WriteGuardService& guard, bool allowCargoRecipient, ToastCenter& toasts,
                                 CountryDetector& country, QWidget* parent)
    : QWidget(parent), country_(country), toasts_(toasts) {
    setObjectName(QStringLiteral("userSearchField"));
    state_ = new UserSearchFieldState(session, shop, std::move(db), guard, allowCargoRecipient, this);
    model_ = new SuggestionModel(*state_, this);

    edit_ = new QLineEdit;
    edit_->setObjectName(QStringLiteral("userSearchEdit"));
    FieldLook::decorate(edit_, T("select_client"), QStringLiteral("person"), QString(), FieldBox::Look::Module);
    edit_->setMinimumHeight(48);
    clear_ = new QPushButton(edit_);
    clear_->setObjectName(QStringLiteral("userSearchClear"));
    clear_->setIcon(Icons::icon(QStringLiteral("clear"), Theme::slate, 20));
    clear_->setFlat(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setFixedSize(32, 32);
    Theme::setLook(clear_, "bare");
    clear_->setToolTip(T("clear"));
    auto* inner = new QHBoxLayout(edit_);
    inner->setContentsMargins(0, 0, 8, 0);
    inner->addStretch(1);
    inner->addWidget(clear_);

    register_ = new QPushButton;
    register_->setObjectName(QStringLiteral("registerNewClient"));
    register_->setCursor(Qt::PointingHandCursor);
    register_->setToolTip(T("register_new_client"));
    register_->setIcon(Icons::icon(QStringLiteral("person_add"), Qt::white, 22));
    register_->setMinimumHeight(48);
    Theme::setLook(register_, "primary round inline snugPad");

    completer_ = new QCompleter(model_, this);
    // Unfiltered, because the state matches anywhere in the name or phone, while a completer by
    // default compares the beginning.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCompletionRole(Qt::EditRole);
    completer_->setMaxVisibleItems(kMaxVisibleRows);
    // Attached with setWidget rather than QLineEdit::setCompleter, so the completer does not write
    // into the edit itself; a choice reaches it through the state's textChanged.
    completer_->setWidget(edit_);
    QAbstractItemView* popup = completer_->popup();
    popup->setObjectName(QStringLiteral("userSearchSuggestions"));
    popup->setItemDelegate(new SuggestionDelegate(popup));
    Theme::setLook(popup, "popup");

    row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    row_->addWidget(edit_, 1);
    row_->addWidget(register_);

    // textEdited fires for typing, not for setText(), so a preset or chosen text neither loops
    // back here nor opens the list.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        state_->setText(t);
        showSuggestions();
    });
    connect(state_, &UserSearchFieldState::textChanged, this, [this](const QString& t) {
        // Skipped when equal, as after a keystroke, because setText() would move the cursor to the
        // end while someone edits in the middle.
        if (edit_->text() != t) edit_->setText(t);
        clear_->setVisible(!t.isEmpty());
    });
    connect(state_, &UserSearchFieldState::suggestionsChanged, this, [this] {
        model_->reload();
        // A live delivery refreshes an open list but does not open a closed one.
        if (edit_->hasFocus() && completer_->popup()->isVisible()) showSuggestions();
    });
    connect(state_, &UserSearchFieldState::clientChanged, this, &UserSearchField::clientChanged);
    connect(completer_, QOverload<const QModelIndex&>::of(&QCompleter::activated), this, [this](const QModelIndex& idx) {
        // The index comes from the completer's own model, whose rows match suggestions() one for
        // one because nothing is filtered there.
        const int row = idx.row();
        if (row < 0 || row >= int(state_->suggestions().size())) return;
        // Copied, not referenced: choose() sets the text, which rebuilds the suggestions and would
        // destroy the element in the middle of the call.
        const Customer chosen = state_->suggestions().at(size_t(row));
        state_->choose(chosen);
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        // Hidden first: clearing refreshes the suggestions, and a list still visible could be
        // shown again with the first customers.
        completer_->popup()->hide();
        state_->clear();
    });
    connect(register_, &QPushButton::clicked, this, [this] { openRegistration(); });
    edit_->installEventFilter(this);
    clear_->hide();
    arrange();
}

UserSearchField::~UserSearchField() = default;

void UserSearchField::setText(const QString& text) { state_->setText(text); }

QString UserSearchField::text() const { return state_->text(); }

QStringList UserSearchField::suggestionTexts() const {
    QStringList out;
    for (int i = 0; i < model_->rowCount(); ++i) out << model_->index(i).data().toString();
    return out;
}

// Closes the list so that it does not stay over the sheet. The sheet gets this field's state, and
// a customer registered on that state is reported through the same signals as a chosen suggestion.
BottomSheet* UserSearchField::openRegistration() {
    completer_->popup()->hide();
    return ClientRegistrationSheet::open(this, *state_, toasts_, country_);
}

void UserSearchField::showSuggestions() {
    if (model_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    // The empty prefix leaves the completer nothing to match; the pop-up opens along the edit's
    // rectangle.
    completer_->setCompletionPrefix(QString());
    completer_->complete(edit_->rect());
}

void UserSearchField::arrange() {
    const bool wide = UserSearchFieldState::sideBySide(::isMobile(), width());
    // wide_ starts false, so the property records whether a layout was applied at all: without it
    // a field that starts narrow would keep an unlabelled button. Later resizes within the same
    // layout stop here.
    if (wide == wide_ && register_->property("arranged").toBool()) return;
    wide_ = wide;
    register_->setProperty("arranged", true);
    row_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side the button is a square icon; stacked it spells out what it does.
    register_->setText(wide ? QString() : T("register_new_client"));
    // Together with the minimum height of 48 this makes the square. setFixedWidth() sets both
    // limits, so the stacked branch has to lift both again.
    if (wide) register_->setFixedWidth(48);
    else {
        register_->setMinimumWidth(0);
        register_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void UserSearchField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void UserSearchField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at each show, but start() ignores repeats, so hiding and showing keeps a single
    // listener.
    state_->start();
}

// Only observes the edit: the base answer lets the event go on to it.
bool UserSearchField::eventFilter(QObject* watched, QEvent* event) {
    // Focusing the empty field offers the first customers at once.
    if (watched == edit_ && event->type() == QEvent::FocusIn && !completer_->popup()->isVisible()) showSuggestions();
    return QWidget::eventFilter(watched, event);
}
