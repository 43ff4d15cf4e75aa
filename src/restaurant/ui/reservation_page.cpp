/*
 * Shows the bookings as a list of painted cards and turns taps into changes. tapped() asks the
 * delegate which chip lies under the point, then changes the status, asks before deleting, or
 * opens the form. The state answers a change with a refusal text, empty on success, which is shown
 * as an error toast. The list draws from the state's model, so the handlers here do not refresh
 * rows themselves.
 */
#include "restaurant/ui/reservation_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "restaurant/reservation_keys.h"
#include "restaurant/reservation_page_state.h"
#include "restaurant/ui/reservation_card_delegate.h"
#include "restaurant/ui/reservation_form_sheet.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ReservationPage::ReservationPage(Navigator& nav, FloorScreenSources sources, ToastCenter& toasts, Boutique shop, QWidget* parent)
    : QWidget(parent), sources_(sources), state_(new ReservationPageState(sources.bookings(), sources.clock, std::move(shop), this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("ReservationPage"));
    sources_.session.followUpdates(&state_->shop());

    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(15, 10, 15, 0);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("reservationList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    Theme::setLook(list_, "clear");
    // Cards are tall and differ in height, so scrolling by whole items would jump.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setResizeMode(QListView::Adjust);
    // The right is read once, here for the chips and below for the add button; a later change of
    // rights does not alter a page already open.
    delegate_ = new ReservationCardDelegate(state_->canChange(), list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->model());
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) { tapped(row, at); });
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("event_seat");
    texts.emptyTitle = T("no_reservations");
    status_ = new ModelStatusView(state_->model(), list_, texts);
    body->addWidget(status_, 1);

    fab_ = ModulePageUi::fab(T("add_reservation"), [this] { openForm(std::nullopt); });
    fab_->setObjectName(QStringLiteral("reservationAdd"));
    // The button is a child of content_ but in no layout, so it floats over the list and has to be
    // placed again by placeFab() when sizes change.
    fab_->setParent(content_);
    fab_->setVisible(state_->canChange());
    content_->installEventFilter(this);

    ModulePageSetup setup;
    setup.title = T("reservations");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
}

bool ReservationPage::eventFilter(QObject* watched, QEvent* e) {
    // The layouts can resize content_ after the page's own resizeEvent() has run, so its resize is
    // watched too. The event is not consumed.
    if (watched == content_ && e->type() == QEvent::Resize) ModulePageUi::placeFab(fab_);
    return QWidget::eventFilter(watched, e);
}

void ReservationPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ModulePageUi::placeFab(fab_);
    // Card heights follow the width (notes and chips wrap).
    list_->doItemsLayout();
}

void ReservationPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Being shown need not bring a resize, so the button is placed here as well.
    ModulePageUi::placeFab(fab_);
}

void ReservationPage::tapped(int row, const QPoint& at) {
    // The booking is returned by value, so r stays usable when a status change alters the model. A
    // row that gives none ends the tap.
    const std::optional<Reservation> r = state_->reservationAt(row);
    // Only a booking still expected reacts; without the right it has no chips, and its form no save.
    if (!r || !r->isPrevue()) return;
    const QModelIndex index = state_->model()->index(row);
    // visualRect() is the cell in viewport coordinates, as the delegate painted it, and the tap
    // point has to be in the same ones.
    const std::optional<ReservationPageState::Action> action = delegate_->actionAt(list_->visualRect(index), index, at);
    // A tap on the card outside its chips opens the form, just like the edit chip.
    if (!action || *action == ReservationPageState::Action::edit) {
        openForm(r);
        return;
    }
    // Stays empty unless a status change is refused. Deleting reports from its own callback, so it
    // leaves this empty too.
    QString refused;
    switch (*action) {
    case ReservationPageState::Action::arrived:
        refused = state_->setStatus(*r, ReservationStatus::arrivee);
        if (refused.isEmpty()) MakeForm::successMessage(toasts_, T("reservation_arrived_hint"), T("mark_arrived"));
        break;
    case ReservationPageState::Action::noShow: refused = state_->setStatus(*r, ReservationStatus::noShow); break;
    case ReservationPageState::Action::cancel: refused = state_->setStatus(*r, ReservationStatus::annulee); break;
    case ReservationPageState::Action::remove: confirmDelete(*r); break;
    // Already handled before the switch.
    case ReservationPageState::Action::edit: break;
    }
    if (!refused.isEmpty()) MakeForm::errorMessage(toasts_, refused, T("error"));
}

void ReservationPage::confirmDelete(const Reservation& r) {
    MessageBox::ConfirmOptions o;
    o.onCancelText = T("cancel");
    o.onConfirmText = T("delete");
    // The answer comes after this function has returned and perhaps after the page is gone. The
    // state is therefore watched through a QPointer and the booking copied, while the toast centre
    // is held by reference and must outlive the dialog.
    QPointer<ReservationPageState> state(state_);
    MessageBox::confirm(
        r.nom,
        [state, r, &toasts = toasts_] {
            // The dialog is closed first, so it goes away even if the state no longer exists or
            // refuses the removal.
            ModalOverlay::closeTop();
            if (!state) return;
            const QString refused = state->remove(r);
            if (!refused.isEmpty()) MakeForm::errorMessage(toasts, refused, T("error"));
        },
        T("delete"), o, this);
}

void ReservationPage::openForm(const std::optional<Reservation>& existing) {
    // The sheet keeps the callback and runs it later, so the page is checked before its toast
    // centre is used.
    QPointer<ReservationPage> self(this);
    ReservationFormSheet::open(this, sources_, toasts_, state_->shop(), existing, [self] {
        if (self) MakeForm::successMessage(self->toasts_, T("reservation_saved"), T("reservation"));
    });
}
