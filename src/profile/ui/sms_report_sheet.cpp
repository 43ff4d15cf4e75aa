/*
 * Lets the user pick a day and a recipient, then sends that day's report by SMS. The static open()
 * reads the working shop and its users in the background and hands them to openWith(), which shows
 * the sheet. setDay() and choose() then fill day_ and chosen_, and send() copies both into a
 * background job and closes the sheet. Both jobs tell their outcome through the toasts, which must
 * outlive them.
 */
#include "profile/ui/sms_report_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "session/local_session.h"
#include "ui/bottom_sheet.h"
#include "ui/date_fields.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* smsText(const QString& t, int size, int weight, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

// Starts at the widget itself and climbs its parents to the nearest BottomSheet; null means the
// content sits outside one, and send() then simply has nothing to close.
BottomSheet* enclosingSheet(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<BottomSheet*>(w)) return sheet;
    return nullptr;
}
}  // namespace

// day_ starts at the latest day allowed. It reads service_, not the parameter already moved from,
// which works because service_ is declared before day_; keep that order in the class.
SmsReportSheet::SmsReportSheet(SmsReportService service, ToastCenter& toasts, Boutique shop, std::vector<Utilisateur> recipients,
                               QWidget* parent)
    : QWidget(parent), service_(std::move(service)), toasts_(toasts), shop_(std::move(shop)), recipients_(std::move(recipients)), day_(service_.lastDay()) {
    setObjectName(QStringLiteral("smsReportSheet"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 4, 20, 20);
    l->setSpacing(10);
    l->addWidget(smsText(T("send_sms_report_description"), 13, 500, Theme::slate));

    l->addWidget(smsText(T("report_date"), 14, 700, Theme::darkText));
    auto* dayButton = new QPushButton;
    dayButton->setObjectName(QStringLiteral("reportDay"));
    dayButton->setCursor(Qt::PointingHandCursor);
    dayButton->setMinimumHeight(44);
    Theme::setLook(dayButton, "listRow");
    dayButton->setIcon(Icons::icon(QStringLiteral("event"), Theme::brand, 20));
    auto* dl = new QHBoxLayout(dayButton);
    // The date is a label laid over the button, not the button's own text, so the left margin
    // keeps it clear of the icon.
    dl->setContentsMargins(40, 0, 12, 0);
    dayLabel_ = smsText(day_.toString(QStringLiteral("dd/MM/yyyy")), 15, 600, Theme::darkText, dayButton);
    dayLabel_->setObjectName(QStringLiteral("reportDayText"));
    dl->addWidget(dayLabel_);
    connect(dayButton, &QPushButton::clicked, this, [this] {
        auto* dialog = new CalendarDialog(day_, false, service_.firstDay(), service_.lastDay(), this);
        dialog->setObjectName(QStringLiteral("reportDayPicker"));
        // The pick comes back through a callback that can run after this sheet is gone, so it goes
        // through a guarded pointer.
        QPointer<SmsReportSheet> self(this);
        dialog->onPicked([self](const QVariant& v) {
            if (self && v.canConvert<QDate>()) self->setDay(v.toDate());
        });
        dialog->open();
    });
    l->addWidget(dayButton);

    l->addWidget(smsText(T("recipient"), 14, 700, Theme::darkText));
    combo_ = new QComboBox;
    combo_->setObjectName(QStringLiteral("recipient"));
    combo_->setPlaceholderText(T("select_administrator"));
    // Items go in the order of recipients_, so a row of the combo is also the index that choose()
    // keeps and send() uses.
    for (const Utilisateur& u : recipients_) combo_->addItem(Icons::icon(QStringLiteral("person"), Theme::slate, 18), SmsReportService::recipientLabel(u));
    // Qt selects the first item added to an empty combo. Going back to -1 shows the placeholder
    // and agrees with an empty chosen_ and a disabled send button.
    combo_->setCurrentIndex(-1);
    // activated fires on the user's choice only, so the setCurrentIndex() inside choose() does not
    // call it again.
    connect(combo_, &QComboBox::activated, this, [this](int i) { choose(i); });
    l->addWidget(combo_);

    send_ = PrimaryButton::make(T("send_report_by_sms"), [this] { send(); }, true);
    send_->setObjectName(QStringLiteral("sendReport"));
    send_->setEnabled(false);
    l->addSpacing(6);
    l->addWidget(send_);
    l->addStretch(1);
}

// Both bounds are included and a refused day leaves the previous one in place: with bounds of 1
// and 31 March, 31 March is taken and 1 April is ignored.
void SmsReportSheet::setDay(QDate day) {
    if (!day.isValid() || day < service_.firstDay() || day > service_.lastDay()) return;
    day_ = day;
    dayLabel_->setText(day_.toString(QStringLiteral("dd/MM/yyyy")));
}

// With three recipients, 0 to 2 are accepted, while -1 and 3 change nothing. Nothing clears
// chosen_ afterwards, so the send button stays enabled.
void SmsReportSheet::choose(int index) {
    if (index < 0 || index >= int(recipients_.size())) return;
    chosen_ = index;
    combo_->setCurrentIndex(index);
    send_->setEnabled(true);
}

void SmsReportSheet::send() {
    if (!chosen_) return;
    // The job works on its own copies, because it goes on after the sheet has been closed.
    const Utilisateur recipient = recipients_[size_t(*chosen_)];
    const QDate day = day_;
    const Boutique shop = shop_;
    SmsReportService service = service_;
    if (BottomSheet* sheet = enclosingSheet(this)) sheet->close();
    // The lambda captures nothing and takes everything as parameters: those live in the
    // coroutine's frame, whereas captures would vanish with the lambda when send() returns.
    auto task = [](SmsReportService service, ToastCenter& toasts, Utilisateur recipient, QDate day, Boutique shop) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        const SmsReportOutcome o = co_await service.send(std::move(recipient), day, std::move(shop));
        MakeForm::waitWidget(false);
        if (o.sent) MakeForm::successMessage(toasts, o.message, o.title);
        else MakeForm::errorMessage(toasts, o.message, o.title);
    };
    runInBackground(task(service, toasts_, recipient, day, shop), logBackgroundFailure(QStringLiteral("SMS report")));
}

BottomSheet* SmsReportSheet::openWith(QWidget* host, SmsReportService service, ToastCenter& toasts, Boutique shop,
                                      std::vector<Utilisateur> recipients) {
    auto* content = new SmsReportSheet(std::move(service), toasts, std::move(shop), std::move(recipients));
    BottomSheet* sheet = ModulePageUi::showSheet(content, host, QStringLiteral("sms"), QString(), T("send_sms_report_title"), 0.7);
    sheet->setObjectName(QStringLiteral("smsReportBottomSheet"));
    return sheet;
}

void SmsReportSheet::open(QWidget* host, const SmsReportService& service, ToastCenter& toasts, platform::KeyValueStore& store) {
    // The host page may be closed while the users are being read; the guarded pointer then turns
    // null and no sheet is opened.
    QPointer<QWidget> h(host);
    auto task = [](QPointer<QWidget> h, SmsReportService service, ToastCenter& toasts, platform::KeyValueStore& store) -> QCoro::Task<void> {
        const std::optional<Boutique> shop = LocalSession::getFavorisStore(store);
        std::vector<Utilisateur> users;
        try {
            // Thrown so that a missing shop ends in the same message as a failed read; an empty
            // list of users gets its own message below.
            if (!shop) throw std::runtime_error("no working shop");
            users = co_await service.recipients(*shop);
        } catch (const std::exception&) {
            MakeForm::errorMessage(toasts, T("cannot_retrieve_administrators"), T("error"));
            co_return;
        }
        if (users.empty()) {
            MakeForm::errorMessage(toasts, T("no_administrator_found"), T("information"));
            co_return;
        }
        if (h) openWith(h, service, toasts, *shop, std::move(users));
    };
    runInBackground(task(h, service, toasts, store), logBackgroundFailure(QStringLiteral("SMS report recipients")));
}
