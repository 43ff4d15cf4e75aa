/*
 * Shows the inventories that wait on the device as an orange card and lets the user start their
 * synchronisation. All that is shown comes from PendingInventairesState: refresh() reads it once
 * at construction and again on every changed signal. A tap runs state_.sync() in the background
 * under the wait overlay, and the state's toast signal becomes a success or an error message. The
 * state and the toast centre are held by reference, so both must outlive the widget.
 */
#include "stock_control/ui/pending_inventaires_widget.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "stock_control/pending_inventaires_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

PendingInventairesWidget::PendingInventairesWidget(PendingInventairesState& state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts) {
    setObjectName(QStringLiteral("pendingInventaires"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new Card(this);
    box->setObjectName(QStringLiteral("pendingInventairesBox"));
    box->setFill(Theme::alpha(Theme::orange, 0.12));
    box->setBorderColor(Theme::orange);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(Card::shadowMargins() + QMargins(12, 8, 10, 8));
    row->setSpacing(10);
    row->addWidget(Icons::label(QStringLiteral("sync"), Theme::orange, 24, box));
    text_ = new QLabel(box);
    text_->setObjectName(QStringLiteral("pendingInventairesText"));
    text_->setWordWrap(true);
    text_->setFont(Theme::font(14, 600));
    Theme::setTone(text_, Theme::Tone::deepOrange);
    row->addWidget(text_, 1);
    // The button does not exist yet, so the spinner starts as a child of the box; adding it to the
    // button's own layout below moves it inside the button.
    spinner_ = new Spinner(16, 2, Theme::onBrand, box);
    spinner_->hide();
    button_ = new QPushButton(box);
    button_->setObjectName(QStringLiteral("pendingInventairesSync"));
    Theme::setLook(button_, "primary");
    auto* inButton = new QHBoxLayout(button_);
    inButton->setContentsMargins(12, 0, 0, 0);
    inButton->addWidget(spinner_, 0, Qt::AlignVCenter);
    inButton->addStretch(1);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    outer->addWidget(box);

    connect(button_, &QPushButton::clicked, this, [this] {
        if (state_.syncing()) return;
        // The wait overlay stands until the state has counted again.
        MakeForm::waitWidget(true);
        // Widget and task are passed as parameters because those are kept in the coroutine's
        // frame, while captures would end with the temporary lambda.
        runInBackground([](QPointer<PendingInventairesWidget> self, QCoro::Task<void> syncing) -> QCoro::Task<void> {
            co_await syncing;
            MakeForm::waitWidget(false);
            (void)self;
        }(QPointer<PendingInventairesWidget>(this), state_.sync()));
    });
    connect(&state_, &PendingInventairesState::changed, this, [this] { refresh(); });
    connect(&state_, &PendingInventairesState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    refresh();
}

void PendingInventairesWidget::refresh() {
    // A hidden widget gets no room in its parent's layout, which is how the banner folds away.
    setVisible(state_.shown());
    text_->setText(state_.text());
    const bool syncing = state_.syncing();
    button_->setEnabled(!syncing);
    button_->setVisible(state_.canSync());
    // While it runs the icon's place stays, blank, under the turning indicator.
    QPixmap blank(18, 18);
    // A new QPixmap has undefined pixels, so it must be filled before it can serve as an empty
    // icon.
    blank.fill(Qt::transparent);
    button_->setIcon(syncing ? QIcon(blank) : Icons::icon(QStringLiteral("sync"), Theme::onBrand, 18));
    button_->setIconSize(QSize(18, 18));
    spinner_->setVisible(syncing);
    button_->setText(syncing ? T("inventory_syncing") : T("inventory_sync"));
}
