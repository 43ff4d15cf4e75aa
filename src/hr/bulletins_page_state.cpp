/*
 * Holds the month shown on the payslips page, the list model for it and the actions on its
 * payslips. Changing the month rebuilds the query and hands it to the same model, whose formatter
 * turns each document into texts, colours and icons by role. The actions call the payroll services
 * on copies of the sources taken before the wait, and turn exceptions into translated text for the
 * page to show. Because the page can close during a wait, members are touched afterwards only
 * through a tested QPointer.
 */
#include "hr/bulletins_page_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "hr/bulletin_generator_service.h"
#include "hr/bulletin_service.h"
#include "hr/hr_rights.h"
#include "hr/payroll_error_text.h"
#include "hr/pdf_bulletin_api.h"
#include "hr/rh_etat_salaires_pdf_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

namespace {
Q_LOGGING_CATEGORY(lcBulletinsPage, "dorvik.hr.payslips")

QString bpsNewKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
// Pads to the form that month_ keeps and the query receives: 3 gives "03".
QString bpsTwoDigits(int m) { return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')); }

// "151.5h".
QString bpsHours(double h) { return QString::number(h, 'f', 1) + QLatin1Char('h'); }
}  // namespace

BulletinsPageState::BulletinsPageState(BulletinsPageSources sources, Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(sources),
      shop_(std::move(shop)),
      listKey_(bpsNewKey()),
      tableView_(ViewModeStore::isTable(sources_.store, viewModeKey)) {
    // Company, year and month must be set before the model is created at the end of the
    // constructor, because query() reads all three.
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    if (!id.isNull()) entrepriseId_ = id.toString();
    const QDate today = sources_.hr.clock.now().date();
    year_ = today.year();
    month_ = bpsTwoDigits(today.month());
    const QString devise = shop_.devise;
    const int thisYear = year_;
    // The formatter reads the card width and the rights through this guarded pointer at each call,
    // so they are current when a row is drawn. Without the page it falls back to the wide form and
    // offers no menu.
    QPointer<BulletinsPageState> self(this);
    const QueryListModel::Formatter format = [self, devise, thisYear](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        std::optional<Bulletin> read;
        try {
            read = Bulletin::fromJson(doc.id(), doc.data(), thisYear);
        } catch (const std::exception&) {
            // A document that cannot be read still gets a row, showing its id and nothing else, so
            // one bad record does not spoil the list.
            return role == Qt::DisplayRole ? QVariant(doc.id()) : QVariant();
        }
        const Bulletin& b = *read;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return b.employe.nom;
        case QueryListModel::SubtitleRole:
        case PeriodRole:
            return b.periode + QLatin1Char('/') + QString::number(b.annee);
        case QueryListModel::TrailingRole:
            return Money::moneyFormat(docdb::Value(b.totalNet), devise);
        case QueryListModel::BadgeRole:
            return statusLabel(b.statut);
        case QueryListModel::BadgeColorRole:
            return statusColor(b.statut);
        // For 151.5 hours worked, 4 hours of overtime and 2 absences, a compact card puts the
        // overtime in brackets after the hours, "151.5h (+4.0h)", then the absences. The wide form
        // gives overtime an item of its own. Zero overtime and an empty absence list are left out
        // in both.
        case QueryListModel::DetailRole: {
            const bool compact = self && self->compact_;
            QString worked = T("hours_worked_short") + QLatin1Char(' ') + bpsHours(b.heuresTravaillees);
            if (compact && b.heuresSupplementaires > 0) worked += QStringLiteral(" (+") + bpsHours(b.heuresSupplementaires) + QLatin1Char(')');
            QStringList figures{worked};
            if (compact) {
                if (!b.absences.empty()) figures << T("absences") + QLatin1Char(' ') + QString::number(b.absences.size());
                return figures.join(QStringLiteral(" · "));
            }
            if (b.heuresSupplementaires > 0) figures << T("hours_sup_short") + QLatin1Char(' ') + bpsHours(b.heuresSupplementaires);
            if (!b.absences.empty()) figures << T("absences") + QLatin1Char(' ') + QString::number(b.absences.size());
            return figures.join(QStringLiteral(" · "));
        }
        case QueryListModel::LeadingIconRole:
            if (self && self->compact_) return {};
            return QStringLiteral("receipt_long");
        // The menu appears when at least one of the three actions is open to this user for this
        // payslip, so it never opens empty.
        case QueryListModel::MenuRole:
        case ActionsRole:
            return self ? (self->mayValidate(b) || self->mayDelete(b) || self->mayReturnToDraft(b)) : false;
        case StatutRole:
            return b.statut;
        default:
            return {};
        }
    };
    list_ = std::make_unique<QueryListModel>(query(), format, kPageSize);
}

// Defined here, where QueryListModel is a complete type, as deleting the model held by list_
// requires.
BulletinsPageState::~BulletinsPageState() = default;

docdb::Query BulletinsPageState::query() const {
    return BulletinService(sources_.hr).paginateByEntreprise(entrepriseId_, year_, std::nullopt, month_);
}

QString BulletinsPageState::periodLabel() const { return month_ + QStringLiteral(" / ") + QString::number(year_); }

// The new period is stored before query() runs, which reads it from the members, and the signals
// go out last, so listeners find the period, the key and the list already in step. The month is
// not checked here: the callers pass 1 to 12.
void BulletinsPageState::setMonth(int year, int month) {
    year_ = year;
    month_ = bpsTwoDigits(month);
    listKey_ = bpsNewKey();
    list_->setQuery(query());
    emit periodChanged();
    emit listRestarted();
}

void BulletinsPageState::previousMonth() {
    const int m = month_.toInt() - 1;
    // From "01" the subtraction gives 0, which becomes December: 01 / 2025 goes back to 12 / 2024.
    if (m < 1) setMonth(year_ - 1, 12);
    else setMonth(year_, m);
}

void BulletinsPageState::nextMonth() {
    const int m = month_.toInt() + 1;
    // From "12" the addition gives 13, which becomes January of the next year.
    if (m > 12) setMonth(year_ + 1, 1);
    else setMonth(year_, m);
}

// Reads the row as it stands now and returns a value of its own, which stays usable when the list
// changes later. A row out of range or an unreadable document gives nullopt, so callers must test
// the result.
std::optional<Bulletin> BulletinsPageState::bulletinAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Bulletin::fromJson(doc.id(), doc.data(), year_);
    } catch (const std::exception& e) {
        qCWarning(lcBulletinsPage) << "unreadable payslip" << doc.id() << e.what();
        return std::nullopt;
    }
}

void BulletinsPageState::setCompactCards(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    // The detail text and the leading icon depend on the width, so the rows are announced as
    // changed, without naming roles. An empty list is skipped because it has no last row to point
    // at.
    if (const int rows = list_->rowCount(); rows > 0) emit list_->dataChanged(list_->index(0), list_->index(rows - 1));
}

void BulletinsPageState::toggleLayout() {
    tableView_ = !tableView_;
    // Written at once under the key the constructor reads, so the next page opens in the same
    // view.
    ViewModeStore::write(sources_.store, viewModeKey, tableView_);
    emit layoutChanged();
}

bool BulletinsPageState::canManage() const { return HrRights::may(sources_.hr.session, UserAction::gererBulletins); }
bool BulletinsPageState::canConsult() const { return HrRights::may(sources_.hr.session, UserAction::consulterBulletins); }
bool BulletinsPageState::canValidate() const { return HrRights::may(sources_.hr.session, UserAction::validerBulletins); }

// Only "valide" counts as validated; any other text takes the draft colour here and the draft
// label in statusLabel.
QColor BulletinsPageState::statusColor(const QString& statut) {
    return statut == QStringLiteral("valide") ? QColor(0x0B, 0x8E, 0x36) : QColor(0xF5, 0x9E, 0x0B);
}

QString BulletinsPageState::statusLabel(const QString& statut) {
    return statut == QStringLiteral("valide") ? T("validated") : T("draft");
}

void BulletinsPageState::setBusy(bool busy) {
    // Setting the same value again emits nothing, so listeners hear real changes only.
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}

QString BulletinsPageState::generateConfirmText() const {
    return AppTranslations::trParams(QStringLiteral("generate_payslips_confirm"),
                                     {{QStringLiteral("periode"), month_}, {QStringLiteral("annee"), QString::number(year_)}});
}

QCoro::Task<BulletinsPageState::Outcome> BulletinsPageState::generateBatch() {
    // The busy flag keeps a second tap from starting another batch while the first one waits.
    if (busy_ || !mayGenerate()) co_return Outcome{};
    QPointer<BulletinsPageState> self(this);
    setBusy(true);
    const HrSources sources = sources_.hr;
    Outcome out;
    try {
        const BulletinGeneratorService generator(sources);
        auto making = generator.genererPourEntreprise(year_, entrepriseId_, month_);
        const int n = co_await making;
        out.ok = true;
        out.title = T("success");
        // A count of 0 is a success too: it is reported as all payslips being there already, not
        // as an error.
        out.message = n > 0 ? CountText::trParams(QStringLiteral("payslips_generated"), QStringLiteral("n"), n, {})
                            : T("all_payslips_already");
    } catch (const std::exception& e) {
        out = Outcome{false, PayrollErrorText::of(e), T("error")};
    }
    // Reached after success and after a caught failure alike, so the page does not stay busy;
    // skipped if it has closed.
    if (self) self->setBusy(false);
    co_return out;
}

// The permission is tested again when the action runs, not just when the menu is drawn. The
// payslip comes by value, so a list refresh during the wait cannot change it, and no member is
// used after the wait.
QCoro::Task<BulletinsPageState::Outcome> BulletinsPageState::validate(Bulletin bulletin) {
    if (!mayValidate(bulletin)) co_return Outcome{};
    const HrSources sources = sources_.hr;
    try {
        const BulletinService payslips(sources);
        auto validating = payslips.changerStatut(std::move(bulletin));
        co_await validating;
        co_return Outcome{true, T("payslip_validated"), T("success")};
    } catch (const std::exception& e) {
        co_return Outcome{false, PayrollErrorText::of(e), T("error")};
    }
}

bool BulletinsPageState::mayReturnToDraft(const Bulletin& b) const {
    // Undoing a validation is the owner's, and only where his rights let him validate.
    return b.isValide() && canValidate() && BulletinService(sources_.hr).canReturnToDraft();
}

QCoro::Task<BulletinsPageState::Outcome> BulletinsPageState::returnToDraft(Bulletin bulletin, QString motif) {
    // Tests the status and the rights again, so a payslip that is not validated comes back with a
    // default Outcome and no service call.
    if (!mayReturnToDraft(bulletin)) co_return Outcome{};
    const HrSources sources = sources_.hr;
    try {
        const BulletinService payslips(sources);
        auto returning = payslips.revenirEnBrouillon(std::move(bulletin), std::move(motif));
        co_await returning;
        co_return Outcome{true, T("payslip_back_to_draft"), T("success")};
    } catch (const std::exception& e) {
        co_return Outcome{false, PayrollErrorText::of(e), T("error")};
    }
}

QCoro::Task<BulletinsPageState::Outcome> BulletinsPageState::remove(Bulletin bulletin) {
    if (!mayDelete(bulletin)) co_return Outcome{};
    const HrSources sources = sources_.hr;
    try {
        const BulletinService payslips(sources);
        auto removing = payslips.remove(std::move(bulletin));
        co_await removing;
        // The list drops the row as the document goes: nothing more to say.
        co_return Outcome{true, {}, {}};
    } catch (const std::exception& e) {
        co_return Outcome{false, PayrollErrorText::of(e), T("error")};
    }
}

// An empty answer means there is no error to show, which covers a user without the right and a
// page without a company as well as a finished print. The feedback object is held by reference and
// must live until the task ends.
QCoro::Task<QString> BulletinsPageState::printPayroll(bool share, ApiFeedback& feedback) {
    if (!canConsult() || !hasEntreprise()) co_return QString();
    const HrSources sources = sources_.hr;
    try {
        const RhEtatSalairesPdfService states(sources);
        auto printing = states.printOrShare(year_, shop_, month_, feedback, share);
        co_await printing;
    } catch (const std::exception& e) {
        co_return PayrollErrorText::of(e);
    }
    co_return QString();
}

QCoro::Task<QString> BulletinsPageState::printBulletin(Bulletin bulletin, ApiFeedback& feedback) {
    const HrSources sources = sources_.hr;
    // The client is taken by reference before the wait, so the page may close during printing, but
    // the client and the feedback object must outlive the task.
    platform::HttpClient& http = sources_.http;
    try {
        const PdfBulletinApi api(sources, http);
        auto printing = api.generate(std::move(bulletin), feedback, false);
        co_await printing;
    } catch (const std::exception& e) {
        co_return PayrollErrorText::of(e);
    }
    co_return QString();
}
