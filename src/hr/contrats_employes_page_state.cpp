/*
 * Drives the page that lists one shop's employment contracts: what to query, how each row reads,
 * and how a contract is printed. The query is rebuilt from the enterprise id and the optional
 * employee filter, and a filter change must go through restart to reach the list model. For each
 * role the model asks for, the formatter parses the document and calls the label methods.
 * contratAt gives a row as a whole contract, and print turns a contract into a PDF.
 */
#include "hr/contrats_employes_page_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "hr/contrat_employer_keys.h"
#include "hr/fmt_date_short.h"
#include "hr/hr_rights.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcContratsPage, "dorvik.hr.contracts")

namespace CEPK = ContratEmployerKeys;

const QString kCepDash = QStringLiteral("—");
const QString kCepArrow = QStringLiteral(" → ");

QString cepTr(const QString& key) { return AppTranslations::tr(key); }

// Reads the employee's copy held inside the contract, without fetching the employee's file; no
// copy, or an entry that is not text, gives an empty string.
QString cepCopyText(const ContratEmployer& c, const QString& key) {
    if (!c.employer) return {};
    const docdb::Value v = c.employer->value(key);
    return v.isString() ? v.toString() : QString();
}
}  // namespace

// C++ builds members in the order the header declares them, so sources_ must stay declared before
// the members that read it here.
ContratsEmployesPageState::ContratsEmployesPageState(ContratsEmployesPageSources sources, Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      shop_(std::move(shop)),
      contrats_(sources_.hr),
      employes_(sources_.hr),
      pdf_(sources_.hr),
      tableView_(ViewModeStore::isTable(sources_.store, LocalKeys::viewTypeRhContrats)) {
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    entrepriseId_ = id.isString() ? id.toString() : QString();
    // The formatter is handed to the list model; the QPointer turns null once this object is
    // destroyed, and calls then give an empty value.
    QPointer<ContratsEmployesPageState> self(this);
    const QueryListModel::Formatter format = [self](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (!self) return {};
        ContratEmployer c;
        try {
            c = ContratEmployer::fromJson(doc.id(), doc.data());
        } catch (const std::exception&) {
            // An unreadable contract keeps its row, shown as a dash, so that rows and documents
            // stay aligned for contratAt.
            if (role == Qt::DisplayRole) return kCepDash;
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return employeeName(c);
        case QueryListModel::SubtitleRole:
        case TypePosteRole:
            return typePoste(c);
        case QueryListModel::TrailingRole:
            return self->salaryText(c);
        case QueryListModel::BadgeRole:
            return self->statusLabel(c);
        case QueryListModel::BadgeColorRole:
            return self->statusColor(c);
        case QueryListModel::DetailRole: {
            // A reason made of blanks counts as none, otherwise the row would end in a bare
            // separator.
            const QString motif = c.motif.value_or(QString()).trimmed();
            return motif.isEmpty() ? periodLabel(c) : periodLabel(c) + QStringLiteral(" · ") + motif;
        }
        case PeriodRole:
            return periodLabel(c);
        case MotifRole:
            return c.motif.value_or(QString()).trimmed();
        case QueryListModel::LeadingIconRole:
            return QStringLiteral("person");
        case QueryListModel::TrailingIconRole:
            return c.documentUrl && !c.documentUrl->isEmpty() ? QStringLiteral("description") : QStringLiteral("chevron_right");
        case SignedRole:
            return c.documentUrl && !c.documentUrl->isEmpty();
        case PhotoRole:
            return employeePhoto(c);
        default:
            return {};
        }
    };
    // Built last, because query() reads entrepriseId_, set above.
    list_ = std::make_unique<QueryListModel>(query(), format, kPageSize);
}

ContratsEmployesPageState::~ContratsEmployesPageState() = default;

docdb::Query ContratsEmployesPageState::query() const {
    return contrats_.paginate(entrepriseId_, filter_ ? std::optional<QString>(filter_->employerId) : std::nullopt);
}

void ContratsEmployesPageState::restart() {
    list_->setQuery(query());
    emit listRestarted();
}

// None means either a row out of range or a contract that cannot be read; only the second is
// logged.
std::optional<ContratEmployer> ContratsEmployesPageState::contratAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return ContratEmployer::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcContratsPage) << "unreadable contract" << doc.id() << e.what();
        return std::nullopt;
    }
}

// filter_ has to be set before restart, which builds the query from it. An empty employee id still
// sets a filter, though paginate then lists the whole enterprise.
void ContratsEmployesPageState::setFilter(const QString& employerId, const QString& nom) {
    filter_ = Filter{employerId, nom};
    restart();
    emit filterChanged();
}

void ContratsEmployesPageState::clearFilter() {
    if (!filter_) return;
    filter_.reset();
    restart();
    emit filterChanged();
}

// Leaves the table layout for this object only: the stored choice is not overwritten, and no
// signal is sent.
void ContratsEmployesPageState::noteBuild(bool mobile) {
    if (mobile) tableView_ = false;
}

void ContratsEmployesPageState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(sources_.store, LocalKeys::viewTypeRhContrats, tableView_);
    emit layoutChanged();
}

bool ContratsEmployesPageState::canManage() const { return HrRights::may(sources_.hr.session, UserAction::gererContratsEmployes); }

// The order matters: a CDI is shown without an end even if one is stored, then comes a stored or
// computed end, then the bare duration. That last case needs a duration that yields no date, such
// as 0, shown in brackets after the start.
QString ContratsEmployesPageState::periodLabel(const ContratEmployer& c) {
    const QString start = fmtDateShort(std::optional<QDateTime>(c.dateDebut()));
    if (c.typeContrat == CEPK::typeCdi) return start + kCepArrow + cepTr(QStringLiteral("indefinite_duration"));
    if (const std::optional<QDateTime> end = c.dateFinEffective()) return start + kCepArrow + fmtDateShort(end);
    if (!c.dureeMois) return start;
    return start + QStringLiteral(" (") + QString::number(*c.dureeMois) + QLatin1Char(' ') + cepTr(QStringLiteral("months_short")) +
           QLatin1Char(')');
}

QString ContratsEmployesPageState::typePoste(const ContratEmployer& c) {
    const QString type = c.typeContrat.value_or(QString());
    const QString poste = c.poste.value_or(QString());
    return (type.isEmpty() ? kCepDash : type) + QStringLiteral(" • ") + (poste.isEmpty() ? kCepDash : poste);
}

QString ContratsEmployesPageState::employeeName(const ContratEmployer& c) {
    const QString nom = cepCopyText(c, CEPK::employerCopyNom);
    return nom.trimmed().isEmpty() ? kCepDash : nom;
}

QString ContratsEmployesPageState::employeePhoto(const ContratEmployer& c) { return cepCopyText(c, CEPK::employerCopyPhoto).trimmed(); }

// A contract without a salary shows as an amount of zero, the same as one whose salary is 0.
QString ContratsEmployesPageState::salaryText(const ContratEmployer& c) const {
    return Money::moneyFormat(docdb::Value(c.salaireBase.value_or(0)), shop_.devise);
}

QString ContratsEmployesPageState::statusLabel(const ContratEmployer& c) const {
    return cepTr(c.actif ? QStringLiteral("active_status") : QStringLiteral("pending_signature_status"));
}

// The tones function is optional; without it the fixed green or orange below applies.
QColor ContratsEmployesPageState::statusColor(const ContratEmployer& c) const {
    const StatutColor tone = c.actif ? StatutColor::green : StatutColor::orange;
    if (sources_.tones) return sources_.tones(tone);
    return c.actif ? QColor(0x10, 0xB9, 0x81) : QColor(0xF5, 0x9E, 0x0B);
}

QString ContratsEmployesPageState::pdfFileName(const ContratEmployer& c) {
    const QString nom = cepCopyText(c, CEPK::employerCopyNom);
    return QStringLiteral("contrat_") + (nom.isEmpty() ? c.id : nom) + QStringLiteral(".pdf");
}

// An error of our own shows the text of its translation key, unless that key is the unknown one
// and a detail exists. Any other exception has its what() text looked up as a key.
QString ContratsEmployesPageState::messageOf(const std::exception& e) {
    if (const auto* ours = dynamic_cast<const dorvik::Error*>(&e)) {
        // A refusal of our own says it in the user's language; a database's says what it met.
        if (ours->translationKey() != dorvik::kUnknownErrorKey || ours->detail().isEmpty()) return cepTr(ours->translationKey());
        return ours->detail();
    }
    return cepTr(QString::fromUtf8(e.what()));
}

// Gives an empty string on success and the message to show on failure, so callers need not catch
// standard exceptions. This object must outlive the task, as pdf_ and shop_ are used after the
// first wait.
QCoro::Task<QString> ContratsEmployesPageState::print(ContratEmployer contrat) {
    try {
        std::optional<Employer> employe;
        // A contract without an employee id is still printed, with no employee passed to the
        // generator.
        if (!contrat.employerId.isEmpty()) {
            auto reading = employes_.find(contrat.employerId);
            employe = co_await reading;
        }
        auto building = pdf_.generatePdf(shop_, contrat, employe);
        QByteArray bytes = co_await building;
        auto printing = pdf_.printOrShare(std::move(bytes), pdfFileName(contrat));
        co_await printing;
        co_return QString();
    } catch (const std::exception& e) {
        qCWarning(lcContratsPage) << "contract not printed:" << contrat.id << e.what();
        co_return messageOf(e);
    }
}
