/*
 * Shows the account page and turns taps and typing into calls on ProfilPageState. The frame and
 * scroll area are built once; inside them rebuild() throws away the content of body_ and makes it
 * again from the state, the page width and the page's own fields. Since the line edits do not
 * survive that, typed texts and their errors are kept in members and put back into the new fields.
 * Work that waits runs in background coroutines. Printing and the SMS report open their own dialog
 * or sheet and leave the selected panel alone.
 */
#include "profile/ui/profil_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "profile/profil_day_report.h"
#include "profile/ui/sms_report_sheet.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& t, int size, int weight, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    // A name or message with angle brackets is shown as typed, not read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

void toast(ToastCenter& toasts, const ProfilPageState::Outcome& o) {
    // An Outcome without a message is one with nothing to tell, such as a save refused by its
    // field checks.
    if (o.message.isEmpty()) return;
    if (o.ok) MakeForm::successMessage(toasts, o.message, o.title);
    else MakeForm::errorMessage(toasts, o.message, o.title);
}

// A field with its label and the message under it.
QWidget* field(const QString& label, const QString& name, const QString& value, const QString& error, bool secret,
               std::function<void(const QString&)> onEdited) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* edit = new QLineEdit(value);
    edit->setObjectName(name);
    if (secret) edit->setEchoMode(QLineEdit::Password);
    // The panels are white cards: the pale, bordered look keeps the field visible on them.
    FieldLook::decorate(edit, label, QString(), QString(), FieldBox::Look::Module);
    // textEdited comes from typing only, not from the value given above, so rebuilding a field
    // does not count as an edit.
    QObject::connect(edit, &QLineEdit::textEdited, edit, std::move(onEdited));
    l->addWidget(edit);
    if (!error.isEmpty()) {
        QLabel* e = text(error, 12, 600, Theme::errorRed);
        e->setObjectName(name + QStringLiteral("Error"));
        l->addWidget(e);
    }
    return box;
}
}  // namespace

ProfilPage::ProfilPage(Navigator& nav, ProfilPageSources sources, SmsReportService sms, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new ProfilPageState(std::move(sources), this)), sms_(std::move(sms)), toasts_(toasts) {
    setObjectName(QStringLiteral("ProfilPage"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(16, 14, 16, 20);
    body_->setSpacing(14);
    scroll->setWidget(content);
    ModulePageSetup setup;
    setup.title = T("my_account");
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, scroll, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Queued because changed() can be emitted during a click on a menu row or switch that
    // rebuild() removes; the rebuild then runs from the event loop, after the click handler has
    // returned.
    connect(state_, &ProfilPageState::changed, this, &ProfilPage::rebuild, Qt::QueuedConnection);
    // sources was moved from above, but session is a reference and still names the same object.
    sources.session.followUpdates(nullptr);
    rebuild();
    runInBackground(state_->reload(), logBackgroundFailure(QStringLiteral("profile user")));
}

ProfilPage::~ProfilPage() = default;

void ProfilPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width equal to the breakpoint counts as wide. Only crossing it rebuilds, so resizing
    // within one arrangement leaves the fields and their cursor alone.
    const bool mobile = event->size().width() < Breakpoints::tablet;
    if (mobile != mobile_) {
        mobile_ = mobile;
        rebuild();
    }
}

void ProfilPage::rebuild() {
    clearLayout(body_);
    if (state_->load() == ProfilPageState::Load::loading) {
        body_->addStretch(1);
        body_->addWidget(new Spinner(40, 4, Theme::brand), 0, Qt::AlignHCenter);
        body_->addStretch(1);
        return;
    }
    if (state_->load() == ProfilPageState::Load::notFound) {
        body_->addStretch(1);
        QLabel* missing = text(T("user_not_found"), 16, 700, Theme::darkText);
        missing->setObjectName(QStringLiteral("userNotFound"));
        missing->setAlignment(Qt::AlignCenter);
        body_->addWidget(missing);
        // reload() does not go back to loading, so this view stays up until the read ends.
        PrimaryButton* retry = PrimaryButton::make(T("retry"), [this] { runInBackground(state_->reload()); }, false);
        retry->setObjectName(QStringLiteral("retry"));
        body_->addWidget(retry, 0, Qt::AlignHCenter);
        body_->addStretch(1);
        return;
    }
    // From here the state is ready, so user() has a value for this line and for header(). An
    // edited name is kept; an untouched one follows the stored user, for instance after a reload.
    if (!nameTouched_) nom_ = state_->user()->nom;
    body_->addWidget(header());
    auto* row = new QBoxLayout(mobile_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setSpacing(14);
    // Side by side the two share the width 2 to 3 after the 14 gap: a row of 1014 gives 400 and
    // 600. Stacked, a factor of 0 leaves each its natural height.
    row->addWidget(menu(), mobile_ ? 0 : 2, Qt::AlignTop);
    row->addWidget(panel(), mobile_ ? 0 : 3, Qt::AlignTop);
    body_->addLayout(row);
    body_->addStretch(1);
}

QWidget* ProfilPage::header() {
    const Utilisateur& u = *state_->user();
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profilHeader"));
    auto* l = new QHBoxLayout(card);
    // Added to the padding so that the content clears the margins the card sets aside for its
    // shadow; a left shadow margin of 6 would start it at 22.
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 16, sm.top() + 14, sm.right() + 16, sm.bottom() + 14);
    l->setSpacing(14);
    QLabel* initial = text(ProfilPageState::initial(u.nom), 24, 800, Qt::white, card);
    initial->setObjectName(QStringLiteral("profilInitial"));
    initial->setAlignment(Qt::AlignCenter);
    initial->setFixedSize(56, 56);
    Theme::setLook(initial, "countDisc");
    l->addWidget(initial);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* nom = text(u.nom, 18, 800, Theme::darkText, card);
    nom->setObjectName(QStringLiteral("profilName"));
    names->addWidget(nom);
    // An owner has no role: no line for it, rather than an empty gap under the name.
    if (const QString roleLine = ProfilPageState::roleLine(u.role); !roleLine.isEmpty()) {
        QLabel* role = text(roleLine, 13, 600, Theme::brand, card);
        role->setObjectName(QStringLiteral("profilRole"));
        names->addWidget(role);
    }
    if (u.telephone && !u.telephone->isEmpty()) names->addWidget(text(*u.telephone, 13, 500, Theme::slate, card));
    l->addLayout(names, 1);
    return card;
}

QWidget* ProfilPage::menu() {
    struct Item {
        const char* icon;
        int entry;
        const char* key;
    };
    // Rows appear in this order, not that of the entry numbers. The table holds translation keys
    // and not texts, so although static it follows a change of language at the next rebuild.
    static const Item items[] = {{"person", ProfilPageState::personalInformation, "personal_information"},
                                 {"lock", ProfilPageState::password, "password"},
                                 {"notifications", ProfilPageState::notifications, "account_notifications"},
                                 {"print", ProfilPageState::printReport, "print_report"},
                                 {"sms", ProfilPageState::sendSmsReport, "send_sms_report"},
                                 {"language", ProfilPageState::language, "language"}};
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profilMenu"));
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 8, sm.top() + 8, sm.right() + 8, sm.bottom() + 8);
    l->setSpacing(4);
    for (const Item& it : items) {
        const bool picked = it.entry == state_->selected();
        auto* b = new QPushButton(AppTranslations::tr(QString::fromLatin1(it.key)));
        b->setObjectName(QStringLiteral("menu_") + QString::fromLatin1(it.key));
        b->setIcon(Icons::icon(QString::fromLatin1(it.icon), picked ? Theme::brand : Theme::slate, 20));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        Theme::setLook(b, picked ? "listRow picked" : "listRow");
        const int entry = it.entry;
        connect(b, &QPushButton::clicked, this, [this, entry] { tapEntry(entry); });
        l->addWidget(b);
    }
    return card;
}

QWidget* ProfilPage::framed(QWidget* content, const QString& icon, const QString& title, const QString& hint) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profilPanel"));
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 18, sm.top() + 16, sm.right() + 18, sm.bottom() + 16);
    l->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(Icons::label(icon, Theme::brand, 24, card));
    QLabel* t = text(title, 17, 800, Theme::darkText, card);
    t->setObjectName(QStringLiteral("panelTitle"));
    head->addWidget(t, 1);
    l->addLayout(head);
    l->addWidget(text(hint, 13, 500, Theme::slate, card));
    l->addWidget(content);
    return card;
}

QWidget* ProfilPage::panel() {
    switch (state_->selected()) {
    case ProfilPageState::password: return framed(passwordPanel(), QStringLiteral("lock"), T("password"), T("profile_password_hint"));
    case ProfilPageState::notifications:
        return framed(notificationsPanel(), QStringLiteral("notifications"), T("account_notifications"), T("account_notifications_hint"));
    case ProfilPageState::language: return framed(languagePanel(), QStringLiteral("language"), T("language"), T("select_language"));
    // Also catches a number without a panel of its own, so that panel() returns a widget in every
    // case.
    default: return framed(namePanel(), QStringLiteral("person"), T("personal_information"), T("profile_info_hint"));
    }
}

QWidget* ProfilPage::namePanel() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(12);
    l->addWidget(field(T("first_and_last_name"), QStringLiteral("nom"), nom_, nomError_, false, [this](const QString& t) {
        nom_ = t;
        // Tells rebuild() to keep this text over the stored name.
        nameTouched_ = true;
    }));
    PrimaryButton* save = PrimaryButton::make(T("save"), [this] { saveName(); }, false);
    save->setObjectName(QStringLiteral("saveName"));
    l->addWidget(save, 0, Qt::AlignLeft);
    return w;
}

QWidget* ProfilPage::passwordPanel() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(12);
    l->addWidget(field(T("current_password"), QStringLiteral("current_password"), current_, currentError_, true,
                       [this](const QString& t) { current_ = t; }));
    auto* pair = new QBoxLayout(mobile_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    pair->setSpacing(12);
    pair->addWidget(field(T("password"), QStringLiteral("password"), password_, passwordError_, true,
                          [this](const QString& t) { password_ = t; }), 1);
    pair->addWidget(field(T("confirm_password"), QStringLiteral("password_confirmation"), confirmation_, confirmationError_, true,
                          [this](const QString& t) { confirmation_ = t; }), 1);
    l->addLayout(pair);
    PrimaryButton* save = PrimaryButton::make(T("save"), [this] { savePassword(); }, false);
    save->setObjectName(QStringLiteral("savePassword"));
    l->addWidget(save, 0, Qt::AlignLeft);
    return w;
}

QWidget* ProfilPage::notificationsPanel() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(12);
    // The last argument picks what a switch changes: true for setOrdersSite(), false for
    // setOrdersCaisse().
    const auto tile = [&](const char* key, const char* desc, bool on, bool site) {
        auto* row = new QWidget;
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(text(T(key), 14, 700, Theme::darkText, row));
        texts->addWidget(text(T(desc), 12, 500, Theme::slate, row));
        r->addLayout(texts, 1);
        auto* sw = new SwitchButton(QString(), row);
        sw->setObjectName(QString::fromLatin1(key));
        // Set before the connection below, or showing the stored value could itself start a save.
        sw->setChecked(on);
        connect(sw, &SwitchButton::toggled, this, [this, site](bool value) {
            QPointer<ProfilPage> self(this);
            // What the coroutine needs comes in as parameters, which live in its frame; captures
            // would live in the lambda object, which is gone once the handler returns. toasts is a
            // reference and must outlive the task.
            auto task = [](QPointer<ProfilPage> self, ToastCenter& toasts, bool site, bool value) -> QCoro::Task<void> {
                if (!self) co_return;
                ProfilPageState* st = self->state_;
                QCoro::Task<ProfilPageState::Outcome> change = site ? st->setOrdersSite(value) : st->setOrdersCaisse(value);
                // The page may be closed during the wait, so self is not used after it. A state
                // destroyed meanwhile gives an empty outcome, which toast() ignores.
                const ProfilPageState::Outcome o = co_await std::move(change);
                toast(toasts, o);
            };
            runInBackground(task(self, toasts_, site, value), logBackgroundFailure(QStringLiteral("notification choices")));
        });
        r->addWidget(sw, 0, Qt::AlignVCenter);
        l->addWidget(row);
    };
    const OrderNotificationPrefs p = state_->prefs();
    tile("account_notifications_orders_site", "account_notifications_orders_site_desc", p.ordersSite(), true);
    tile("account_notifications_orders_caisse", "account_notifications_orders_caisse_desc", p.ordersCaisse(), false);
    return w;
}

QWidget* ProfilPage::languagePanel() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(8);
    const auto choice = [&](const char* key, const QString& locale, bool current) {
        auto* b = new QPushButton(T(key));
        b->setObjectName(QStringLiteral("language_") + QString::fromLatin1(key));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        Theme::setLook(b, current ? "listRow picked" : "listRow");
        if (current) b->setIcon(Icons::icon(QStringLiteral("check"), Theme::brand, 20));
        // locale is captured by value, as the argument is gone by the time of the click.
        connect(b, &QPushButton::clicked, this, [this, locale] { toast(toasts_, state_->changeLanguage(locale)); });
        l->addWidget(b);
    };
    choice("french", AppTranslations::fallbackLocale, state_->frenchSelected());
    // A locale that does not start with "fr" marks English, so exactly one of the two rows carries
    // the check.
    choice("english", AppTranslations::englishLocale, !state_->frenchSelected());
    return w;
}

void ProfilPage::tapEntry(int entry) {
    if (entry == ProfilPageState::printReport) return openPrintReport();
    if (entry == ProfilPageState::sendSmsReport) return openSmsReport();
    state_->select(entry);
}

void ProfilPage::saveName() {
    nomError_ = ProfilPageState::nameFieldError(nom_);
    if (nomError_.isEmpty()) {
        // Cleared before saving, so that rebuild() goes back to following the stored name, which
        // the state's saveName() sets to this same text.
        nameTouched_ = false;
        toast(toasts_, state_->saveName(nom_));
    }
    // Called directly in both cases: a refused name changes nothing in the state, so no changed()
    // would bring its error to the screen.
    rebuild();
}

void ProfilPage::savePassword() {
    currentError_ = current_.trimmed().isEmpty() ? T("field_required") : QString();
    passwordError_ = ProfilPageState::passwordFieldError(password_);
    confirmationError_ = ProfilPageState::passwordFieldError(confirmation_);
    // Comes before the return, so that new errors show and those of the last attempt disappear.
    rebuild();
    // Differing passwords pass here, as each field is checked alone: "abcdef" and "abcdeg" go on
    // to changePassword(), which refuses them and asks for the fields to be cleared.
    if (!currentError_.isEmpty() || !passwordError_.isEmpty() || !confirmationError_.isEmpty()) return;
    QPointer<ProfilPage> self(this);
    auto task = [](QPointer<ProfilPage> self, ToastCenter& toasts, QString current, QString pwd, QString confirm) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        const ProfilPageState::Outcome o = co_await self->state_->changePassword(current, pwd, confirm);
        // changePassword() turns the service's refusals into an outcome instead of throwing, so
        // the wait display is taken down after those too.
        MakeForm::waitWidget(false);
        // The page may have closed during the wait: its fields are then left alone, but the toast
        // still appears.
        if (self && o.clearPasswords) {
            self->current_.clear();
            self->password_.clear();
            self->confirmation_.clear();
            self->rebuild();
        }
        toast(toasts, o);
    };
    // The texts are passed by value, so typing during the wait does not change what is sent.
    runInBackground(task(self, toasts_, current_, password_, confirmation_), logBackgroundFailure(QStringLiteral("password change")));
}

void ProfilPage::openPrintReport() {
    // Read once, so that the starting day and both limits agree even around midnight.
    const QDate today = QDate::currentDate();
    auto* dialog = new CalendarDialog(today, false, ProfilDayReport::firstDay(today), ProfilDayReport::lastDay(today), this);
    dialog->setObjectName(QStringLiteral("printReportPicker"));
    dialog->setDismissible(false);
    // The page is not captured, only a database handle and references to the store and the toasts,
    // which must outlive the print.
    dialog->onPicked([db = sms_.device().db, &store = state_->sources().store, &toasts = toasts_](const QVariant& picked) {
        // The shop is looked up when the day is picked, not when the dialog opens, so the report
        // is for the working shop at that moment.
        const std::optional<Boutique> shop = LocalSession::getFavorisStore(store);
        // Without a stored shop or a date nothing happens and no message appears.
        if (!shop || !picked.canConvert<QDate>()) return;
        auto task = [](docdb::Database db, ToastCenter& toasts, Boutique shop, QDate day) -> QCoro::Task<void> {
            MakeForm::waitWidget(true);
            try {
                co_await ProfilDayReport::print(db, shop, day);
            } catch (const std::exception&) {
                // Taken down before the error toast; the return skips the second call below, which
                // serves the successful print.
                MakeForm::waitWidget(false);
                MakeForm::errorMessage(toasts, AppTranslations::tr(QStringLiteral("export_report_failed")), AppTranslations::tr(QStringLiteral("error")));
                co_return;
            }
            MakeForm::waitWidget(false);
        };
        runInBackground(task(db, toasts, *shop, picked.toDate()), logBackgroundFailure(QStringLiteral("day report")));
    });
    dialog->open();
}

void ProfilPage::openSmsReport() { SmsReportSheet::open(this, sms_, toasts_, state_->sources().store); }
