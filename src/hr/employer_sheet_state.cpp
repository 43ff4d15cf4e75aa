/*
 * Turns one employee and one shop into the texts, colours, live lists and actions of a sheet, with
 * no widgets of its own. Opening a history checks the right first, then builds its QueryListModel
 * once; the formatter parses the document again for each role asked, and bulletinAt or absenceAt
 * parse the row once more when a typed object is wanted. Until the matching open call has
 * succeeded, those two answer none. Actions that can be refused answer an empty string on success,
 * otherwise a translation key or, for absence decisions, a text ready to show. The coroutines work
 * on members, so the sheet has to outlive them.
 */
#include "hr/employer_sheet_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/absence_dialog_screen.h"
#include "hr/absence_keys.h"
#include "hr/bulletin_generate_screen.h"
#include "hr/fmt_date_short.h"
#include "hr/hr_rights.h"
#include "pdf/pdf_printing.h"
#include "session/api_service.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcEmployerSheet, "dorvik.hr.employer_sheet")

QString essTr(const QString& key) { return AppTranslations::tr(key); }

bool essFilled(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// A failure as a person reads it: its translated key, or the storage's own detail.
QString essFailureText(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) {
        // An unknown error without a detail also takes this branch: decide() hands the text to a
        // caller that reads empty as success, so it must not be blank.
        if (d->translationKey() != dorvik::kUnknownErrorKey || d->detail().isEmpty()) return essTr(d->translationKey());
        return d->detail();
    }
    return QString::fromUtf8(e.what());
}

QColor essFixedTone(StatutColor tone) {
    switch (tone) {
    case StatutColor::green: return QColor(0x0B, 0x8E, 0x36);
    case StatutColor::orange: return QColor(0xF5, 0x9E, 0x0B);
    case StatutColor::red: return QColor(0xEF, 0x44, 0x44);
    // Breaks out to the final return, which also serves a value outside the enum. Without a
    // default, compilers that check enum switches can point at a tone added later.
    case StatutColor::blueGrey: break;
    }
    return QColor(0x60, 0x7D, 0x8B);
}
}  // namespace

// Members are built in the header's declaration order, so sources_ is filled before the two
// services and pdf_ read it; declaring it after them would hand them an unbuilt object. The
// navigator is kept by reference and must outlive the sheet.
EmployerSheetState::EmployerSheetState(EmployerSheetSources sources, Navigator& nav, Boutique shop, Employer employee, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      nav_(nav),
      shop_(std::move(shop)),
      employee_(std::move(employee)),
      bulletinService_(sources_.hr),
      absenceService_(sources_.hr),
      pdf_(sources_.hr, sources_.http) {}

// Defined here because the header only forward-declares QueryListModel, and destroying the
// unique_ptr members needs the complete type.
EmployerSheetState::~EmployerSheetState() = default;

int EmployerSheetState::currentYear() const { return sources_.hr.clock.now().date().year(); }

QString EmployerSheetState::posteOrDash() const { return essFilled(employee_.poste) ? *employee_.poste : QStringLiteral("—"); }

QList<EmployerSheetState::Line> EmployerSheetState::contactLines() const {
    QList<Line> out;
    // Trimming only decides whether the line appears; the value shown keeps its spaces.
    if (!employee_.email.trimmed().isEmpty()) out << Line{QStringLiteral("email"), QStringLiteral("email"), employee_.email};
    if (essFilled(employee_.telephone)) out << Line{QStringLiteral("phone"), QStringLiteral("phone"), *employee_.telephone};
    if (essFilled(employee_.adresse)) out << Line{QStringLiteral("place"), QStringLiteral("address"), *employee_.adresse};
    return out;
}

QList<EmployerSheetState::Line> EmployerSheetState::professionalLines() const {
    QList<Line> out;
    out << Line{QStringLiteral("apartment"), QStringLiteral("department"),
                essFilled(employee_.departement) ? *employee_.departement : QStringLiteral("—")};
    out << Line{QStringLiteral("description"), QStringLiteral("contract_type"),
                essFilled(employee_.typeContrat) ? employee_.typeContrat->toUpper() : QStringLiteral("—")};
    // The hiring date is the one line that can be left out, giving three or four lines; a blank
    // department or contract type keeps its line with a dash.
    if (employee_.dateEngagement && employee_.dateEngagement->isValid())
        out << Line{QStringLiteral("event"), QStringLiteral("hire_date_optional"), employee_.dateEngagement->toString(QStringLiteral("dd/MM/yyyy"))};
    out << Line{QStringLiteral("payments"), QStringLiteral("base_salary"), Money::moneyFormat(docdb::Value(employee_.salaireBase), shop_.devise)};
    return out;
}

bool EmployerSheetState::canEditEmployee() const { return HrRights::may(sources_.hr.session, UserAction::ajouterModifierEmployes); }

QString EmployerSheetState::generateBulletin() {
    if (!HrRights::may(sources_.hr.session, UserAction::gererBulletins)) return QString::fromLatin1(HrRights::refusedKey);
    // The lambda captures nothing and takes what it needs as parameters: parameters live in the
    // coroutine's frame, while captures would vanish with the temporary lambda at its first
    // suspension.
    runInBackground([](Navigator& nav, BulletinGenerateScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<BulletinGenerateScreen>(std::move(args));
        co_await opening;
    }(nav_, BulletinGenerateScreen::Args{shop_, employee_}), logBackgroundFailure(QStringLiteral("payslip form")));
    // Empty means that opening was asked for, not that the form is up: a later failure goes only
    // to the background log.
    return QString();
}

// ---- Payslips

QString EmployerSheetState::bulletinsEntrepriseId() const {
    // An employee whose company id is set but empty falls through to the shop's, just like one
    // without any.
    if (const std::optional<QString> own = employee_.entrepriseId(); own && !own->isEmpty()) return *own;
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    if (id.isString()) return id.toString();
    // The shop's id may be stored as a number, so 42 becomes "42". A missing id, or one of another
    // type, ends in the empty string below.
    if (id.isInt()) return QString::number(id.toInt());
    return QString();
}

docdb::Query EmployerSheetState::bulletinsQuery() const {
    const QString entreprise = bulletinsEntrepriseId();
    // Without a company id the query goes by the employee alone, rather than asking for a company
    // whose id is empty.
    if (entreprise.isEmpty()) return bulletinService_.paginate(employee_.id);
    return bulletinService_.paginateByEntreprise(entreprise, std::nullopt, employee_.id);
}

QString EmployerSheetState::bulletinStatusKey(const QString& statut) {
    // Whatever is not exactly "valide", an empty status included, counts as a draft. The colour
    // below makes the same test, so the two must change together.
    return statut == QStringLiteral("valide") ? QStringLiteral("validated") : QStringLiteral("draft");
}

QColor EmployerSheetState::bulletinStatusColor(const QString& statut) {
    return statut == QStringLiteral("valide") ? validatedColor : draftColor;
}

QString EmployerSheetState::openBulletinHistory() {
    if (!HrRights::may(sources_.hr.session, UserAction::consulterBulletins)) return QString::fromLatin1(HrRights::refusedKey);
    // The right is checked again on each call, but a list already made is kept, with the pages it
    // has loaded.
    if (bulletins_) return QString();
    const QString devise = shop_.devise;
    const int year = currentYear();
    // The currency and year are captured as copies, so the formatter never reaches into the sheet;
    // both keep the values they had when the list was made.
    auto format = [devise, year](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        std::optional<Bulletin> b;
        try {
            b = Bulletin::fromJson(doc.id(), doc.data(), year);
        } catch (const std::exception&) {
            // A payslip that cannot be read keeps its row, titled by the document's id and empty
            // in the other roles, so row numbers still match the documents.
            return role == Qt::DisplayRole ? QVariant(doc.id()) : QVariant();
        }
        switch (role) {
        // A periode of "03" with an annee of 2024 reads "03/2024".
        case Qt::DisplayRole: return b->periode + QLatin1Char('/') + QString::number(b->annee);
        case QueryListModel::BadgeRole: return essTr(bulletinStatusKey(b->statut));
        case QueryListModel::BadgeColorRole: return bulletinStatusColor(b->statut);
        case QueryListModel::SubtitleRole:
            return essTr(QStringLiteral("date")) + QStringLiteral(": ") + Dates::dateFormat(b->dateBulletin.toString(Qt::ISODate));
        case QueryListModel::DetailRole:
            return essTr(QStringLiteral("net_salary")) + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(b->totalNet), devise);
        case StatusRole: return b->statut;
        default: return QVariant();
        }
    };
    bulletins_ = std::make_unique<QueryListModel>(bulletinsQuery(), format, kPageSize);
    return QString();
}

std::optional<Bulletin> EmployerSheetState::bulletinAt(int row) const {
    // The null test comes first, since rowCount() needs a list. The range test matters because the
    // list is live and a row number held by a view can be out of date.
    if (!bulletins_ || row < 0 || row >= bulletins_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = bulletins_->document(row);
    try {
        return Bulletin::fromJson(doc.id(), doc.data(), currentYear());
    } catch (const std::exception& e) {
        // Logged here and not in the formatter, which runs for each role a view asks and would
        // repeat the warning.
        qCWarning(lcEmployerSheet) << "payslip not read:" << doc.id() << e.what();
        return std::nullopt;
    }
}

QString EmployerSheetState::viewerFileName(const Bulletin& b) {
    return DorvikPrinting::plainFileName(QStringLiteral("bulletin_") + b.employe.nom + QLatin1Char('_') + b.periode + QLatin1Char('_') +
                                         QString::number(b.annee) + QStringLiteral(".pdf"));
}

// Goes around generate(), so there is no feedback here and a failure to build or render reaches
// the awaiting caller as an exception.
QCoro::Task<QByteArray> EmployerSheetState::viewerBytes(Bulletin bulletin) const {
    auto building = pdf_.buildDocument(std::move(bulletin));
    const pdf::Document document = co_await building;
    co_return document.render();
}

QCoro::Task<void> EmployerSheetState::downloadBulletin(Bulletin bulletin, ApiFeedback& feedback) const {
    // The last argument picks the route: true shares the file, false, as in printBulletin, prints
    // it. The feedback is held by reference and must stay alive until the task ends.
    auto out = pdf_.generate(std::move(bulletin), feedback, true);
    co_await out;
}

QCoro::Task<void> EmployerSheetState::printBulletin(Bulletin bulletin, ApiFeedback& feedback) const {
    auto out = pdf_.generate(std::move(bulletin), feedback, false);
    co_await out;
}

// ---- Absences

QString EmployerSheetState::absenceStatusKey(const QString& status) {
    if (status == AbsenceStatus::approuve) return QStringLiteral("approved");
    if (status == AbsenceStatus::refuse) return QStringLiteral("refused");
    if (status == AbsenceStatus::enAttente) return QStringLiteral("pending");
    // An unknown status comes back unchanged; the badge formatter relies on this to tell a
    // translation key from a raw text.
    return status;
}

QColor EmployerSheetState::absenceStatusColor(const QString& status) const {
    const StatutColor tone = statutColor(status);
    // The absence formatter repeats this choice on its own copy of the tones, so a change here
    // belongs there too.
    return sources_.tones ? sources_.tones(tone) : essFixedTone(tone);
}


void EmployerSheetState::renewAbsencesKey() {
    // Set before the signal, so that a slot reading absencesKey() finds the new value.
    absencesKey_ = sources_.hr.clock.now().toString(Qt::ISODateWithMs);
    emit absencesRenewed();
}

QString EmployerSheetState::openAbsenceHistory() {
    if (!HrRights::may(sources_.hr.session, UserAction::consulterAbsences)) return QString::fromLatin1(HrRights::refusedKey);
    // The rights and the key are refreshed even when the list already exists, which is why this
    // stands before the early return. No signal goes out for this renewal.
    mayDecide_ = absenceService_.canDecide();
    mayManage_ = absenceService_.canManage();
    absencesKey_ = sources_.hr.clock.now().toString(Qt::ISODateWithMs);
    if (absences_) return QString();
    const bool decide = mayDecide_;
    // Copied so that the formatter depends neither on the sheet nor on sources_ once it is made.
    const std::function<QColor(StatutColor)> tones = sources_.tones;
    auto format = [decide, tones](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        std::optional<Absence> a;
        try {
            a = Absence::fromJson(doc.id(), doc.data());
        } catch (const std::exception&) {
            return role == Qt::DisplayRole ? QVariant(doc.id()) : QVariant();
        }
        switch (role) {
        case Qt::DisplayRole: return essTr(TypeAbsences::labelKey(a->type));
        case QueryListModel::BadgeRole: {
            const QString key = absenceStatusKey(a->status);
            // Key equal to status means no known label, so the stored text is shown instead of
            // being looked up as a key.
            return key == a->status ? a->status : essTr(key);
        }
        case QueryListModel::BadgeColorRole: {
            const StatutColor tone = statutColor(a->status);
            return tones ? tones(tone) : essFixedTone(tone);
        }
        case QueryListModel::SubtitleRole:
            return fmtDateShort(std::optional<QDateTime>(a->dateDebut)) + QStringLiteral(" → ") +
                   fmtDateShort(std::optional<QDateTime>(a->dateFin)) + QStringLiteral("  ·  ") + QString::number(a->nombreJours()) +
                   QLatin1Char(' ') + essTr(QStringLiteral("days_short"));
        case QueryListModel::DetailRole:
            // A justification of spaces alone gives no detail at all, rather than a blank line.
            return a->justification && !a->justification->trimmed().isEmpty() ? QVariant(*a->justification) : QVariant();
        case QueryListModel::LeadingIconRole: return QStringLiteral("calendar");
        case StatusRole: return a->status;
        // Both conditions are needed: an absence already approved or refused answers false even
        // for someone with the right to decide.
        case DecideRole: return decide && a->status == AbsenceStatus::enAttente;
        case DaysRole: return a->nombreJours();
        default: return QVariant();
        }
    };
    absences_ = std::make_unique<QueryListModel>(absenceService_.paginate(employee_.id), format, kPageSize);
    return QString();
}

std::optional<Absence> EmployerSheetState::absenceAt(int row) const {
    if (!absences_ || row < 0 || row >= absences_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = absences_->document(row);
    try {
        return Absence::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcEmployerSheet) << "absence not read:" << doc.id() << e.what();
        return std::nullopt;
    }
}

// Shared body of approve and refuse. An exception from the service becomes the returned text, so
// callers test the string and need no try of their own for it.
QCoro::Task<QString> EmployerSheetState::decide(Absence absence, bool approve) {
    try {
        if (approve) {
            auto deciding = absenceService_.approuver(std::move(absence));
            co_await deciding;
        } else {
            auto deciding = absenceService_.refuser(std::move(absence));
            co_await deciding;
        }
    } catch (const std::exception& e) {
        qCWarning(lcEmployerSheet) << "absence decision failed:" << e.what();
        co_return essFailureText(e);
    }
    // Reached only once the service has finished without throwing; a failed decision leaves the
    // key alone and emits nothing.
    renewAbsencesKey();
    co_return QString();
}

QCoro::Task<QString> EmployerSheetState::approve(Absence absence) {
    auto deciding = decide(std::move(absence), true);
    co_return co_await deciding;
}

QCoro::Task<QString> EmployerSheetState::refuse(Absence absence) {
    auto deciding = decide(std::move(absence), false);
    co_return co_await deciding;
}

QCoro::Task<std::optional<QString>> EmployerSheetState::openAbsenceDialog(std::optional<Absence> absence) {
    // The form's answer is passed on untouched. The absences key is not renewed here; that happens
    // when the history is opened and after a decision.
    auto opening = nav_.open<AbsenceDialogScreen>(AbsenceDialogScreen::Args{employee_, std::move(absence)});
    co_return co_await opening;
}
