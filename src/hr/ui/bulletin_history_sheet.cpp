/*
 * Shows an employee's payslips as a painted list and routes its taps to viewing, downloading or
 * printing. The list and the row lookups share one EmployerSheetState, held by shared_ptr so that
 * background work keeps it alive after the sheet closes. Each action first turns a row into a
 * Bulletin copy, then hands that copy to a coroutine, so later changes to the list do not affect
 * work in progress. Failures are logged and told in a toast, which needs the ToastCenter to
 * outlive the sheet and its pending work.
 */
#include "hr/ui/bulletin_history_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/employer_sheet_state.h"
#include "hr/ui/bulletin_viewer_sheet.h"
#include "hr/ui/rh_history_delegate.h"
#include "session/api_service.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcBulletinHistory, "dorvik.hr.bulletin_history")

QString bhsTr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// The wait dialog and the error toast of the view kit, for the payslip's PDF.
class BhsFeedback : public ApiFeedback {
public:
    explicit BhsFeedback(ToastCenter& toasts) : toasts_(toasts) {}
    void showWait() override { MakeForm::waitWidget(true); }
    void closeWait() override { MakeForm::waitWidget(false); }
    void showError(const QString& message, const QString& title) override { MakeForm::errorMessage(toasts_, message, title); }

private:
    ToastCenter& toasts_;
};

// Walks up from the widget itself through its parents to the nearest BottomSheet. The result is
// null when there is none or when w is null.
BottomSheet* bhsSheetOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* s = qobject_cast<BottomSheet*>(p)) return s;
    return nullptr;
}

// A PDF of the payslip through its service; a failure leaves the screen as it was but says so.
void bhsRunPdf(std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts, Bulletin b, bool download) {
    // The shared pointer and the payslip move into the coroutine's frame and stay valid across the
    // wait. The toasts remain a reference, so their owner must outlive the work. With share true
    // the payslip is downloaded, otherwise it is printed.
    runInBackground([](std::shared_ptr<EmployerSheetState> st, ToastCenter& t, Bulletin bulletin, bool share) -> QCoro::Task<void> {
        // Lives in the coroutine's frame, so the reference passed to the service holds until the
        // awaited task is done.
        BhsFeedback feedback(t);
        try {
            if (share) {
                auto out = st->downloadBulletin(std::move(bulletin), feedback);
                co_await out;
            } else {
                auto out = st->printBulletin(std::move(bulletin), feedback);
                co_await out;
            }
        } catch (const std::exception& e) {
            // The technical text goes to the log, while the user gets a translated general
            // message.
            qCWarning(lcBulletinHistory) << "payslip PDF failed:" << e.what();
            MakeForm::errorMessage(t, bhsTr("unknown_error_occurred"), bhsTr("error"));
        }
    }(std::move(state), toasts, std::move(b), download));
}
}  // namespace

BulletinHistorySheet::BulletinHistorySheet(std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), toasts_(toasts) {
    setObjectName(QStringLiteral("bulletinHistory"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 0, 12, 8);
    list_ = ModulePageUi::paintedList(QStringLiteral("bulletinHistoryList"));
    // The first string of each button is the id that buttonTapped sends back, so it must match the
    // comparisons in the handler below.
    delegate_ = new RhHistoryDelegate({{QStringLiteral("view"), QStringLiteral("visibility"), bhsTr("view_payslip"), Theme::brand},
                                       {QStringLiteral("download"), QStringLiteral("file_download"), bhsTr("download"), Theme::brand},
                                       {QStringLiteral("pdf"), QStringLiteral("picture_as_pdf"), bhsTr("pdf"), Theme::errorRed}},
                                      {}, 0, list_);
    // The view does not take ownership of its delegate; the delegate is freed because list_ was
    // given as its parent.
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->bulletins());
    // Without tracking, a widget receives mouse moves only while a button is held down.
    list_->setMouseTracking(true);
    connect(delegate_, &RhHistoryDelegate::tapped, this, &BulletinHistorySheet::view);
    connect(delegate_, &RhHistoryDelegate::buttonTapped, this, [this](int row, const QString& id) {
        // Any id other than view and download falls through to print, so a new button needs its
        // own branch before the last else.
        if (id == QLatin1String("view")) view(row);
        else if (id == QLatin1String("download")) download(row);
        else print(row);
    });
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("receipt_long");
    texts.emptyTitle = bhsTr("no_payslip_period");
    texts.errorTitle = bhsTr("error");
    QPointer<BulletinHistorySheet> self(this);
    auto* status = new ModelStatusView(
        state_->bulletins(), list_,
        [self]() -> QWidget* {
            auto* generate = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), bhsTr("generate_payslip"));
            generate->setObjectName(QStringLiteral("bulletinHistoryGenerate"));
            Theme::setLook(generate, "primary");
            QObject::connect(generate, &QPushButton::clicked, generate, [self] {
                if (!self) return;
                // The state and the toasts are taken out before the sheet is closed, because
                // closing may destroy self while this handler still has work to do.
                const std::shared_ptr<EmployerSheetState> st = self->state_;
                ToastCenter& toasts = self->toasts_;
                if (BottomSheet* sheet = bhsSheetOf(self)) sheet->close();
                // An empty string means the request was accepted; otherwise it is a translation
                // key for the reason of the refusal.
                const QString refused = st->generateBulletin();
                if (!refused.isEmpty()) MakeForm::errorMessage(toasts, AppTranslations::tr(refused), bhsTr("error"));
            });
            return ModulePageUi::emptyState(QStringLiteral("receipt_long"), bhsTr("no_payslip_period"), generate);
        },
        texts);
    status->setObjectName(QStringLiteral("bulletinHistoryStatus"));
    // A failed query says its own text under the title.
    connect(status, &ModelStatusView::shownChanged, this, [this, status](ModelStatusView::Shown shown) {
        // Without a message from the query, the panel keeps its general text.
        if (shown != ModelStatusView::Shown::error || state_->bulletins()->errorMessage().isEmpty()) return;
        QWidget* panel = status->findChild<QWidget*>(QStringLiteral("listError"));
        if (!panel) return;
        // Only a label that shows exactly the general error text is replaced, so the title and
        // other labels stay as they are. The match depends on the panel using the same translation
        // key.
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (l->text() == bhsTr("error_unknown")) l->setText(state_->bulletins()->errorMessage());
    });
    v->addWidget(status, 1);
}

BottomSheet* BulletinHistorySheet::open(QWidget* context, std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts) {
    // Asked before any widget is made, so a refusal leaves nothing to clean up.
    const QString refused = state->openBulletinHistory();
    if (!refused.isEmpty()) {
        MakeForm::errorMessage(toasts, AppTranslations::tr(refused), bhsTr("error"));
        return nullptr;
    }
    // Read before the state is moved into the sheet, since a moved-from shared_ptr is null.
    const QString name = state->employee().nom;
    auto* content = new BulletinHistorySheet(std::move(state), toasts);
    return ModulePageUi::showSheet(content, context, QStringLiteral("receipt_long"), name, bhsTr("bulletin_history"));
}

void BulletinHistorySheet::view(int row) {
    // A row without a payslip gives an empty optional, and the tap is dropped.
    const std::optional<Bulletin> b = state_->bulletinAt(row);
    if (!b) return;
    QPointer<BulletinHistorySheet> self(this);
    // The page is passed as a QPointer and the state as a shared owner: the bytes can still be
    // built after the sheet closes, and the page is checked before the viewer opens.
    runInBackground([](QPointer<BulletinHistorySheet> page, std::shared_ptr<EmployerSheetState> st, ToastCenter& toasts,
                       Bulletin bulletin) -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            auto building = st->viewerBytes(bulletin);
            bytes = co_await building;
        } catch (const std::exception& e) {
            qCWarning(lcBulletinHistory) << "payslip not laid out:" << e.what();
            MakeForm::errorMessage(toasts, bhsTr("unknown_error_occurred"), bhsTr("error"));
            co_return;
        }
        // The sheet may have been closed while the document was built: no viewer then.
        if (!page) co_return;
        // A periode of "Mars" and an annee of 2024 give "Mars 2024".
        const QString subtitle = bulletin.periode + QLatin1Char(' ') + QString::number(bulletin.annee);
        QWidget* context = page->window();
        // The viewer's download callback holds the state and a payslip copy rather than the page,
        // so it works without the history sheet.
        BulletinViewerSheet::open(context, bytes, EmployerSheetState::viewerFileName(bulletin), subtitle,
                                  [st, &toasts, bulletin] { bhsRunPdf(st, toasts, bulletin, true); });
    }(self, state_, toasts_, *b));
}

void BulletinHistorySheet::download(int row) {
    if (const std::optional<Bulletin> b = state_->bulletinAt(row)) bhsRunPdf(state_, toasts_, *b, true);
}

void BulletinHistorySheet::print(int row) {
    if (const std::optional<Bulletin> b = state_->bulletinAt(row)) bhsRunPdf(state_, toasts_, *b, false);
}
