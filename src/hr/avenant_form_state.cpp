/*
 * Holds the terms of one contract amendment while they are edited and turns them into a single
 * write. Choosing an employee fills the terms from that employee's file, the setters then
 * overwrite them one at a time, and save() checks them, has collect() build the map and hands it
 * to the service. The type decides whether a duration is required. A save may outlast the form, so
 * its coroutine avoids members once it has suspended.
 */
#include "hr/avenant_form_state.h"

#include "hr/temps_travail.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/record_fields.h"
#include "hr/contrat_employer.h"
#include "hr/contrat_employer_keys.h"
#include "hr/contrats_employes_page_state.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcAvenantForm, "dorvik.hr.amendment")

namespace AFK = ContratEmployerKeys;

QString afsTr(const QString& key) { return AppTranslations::tr(key); }

const QString kAfsPlein = QStringLiteral("Temps plein");
const QString kAfsPartiel = QStringLiteral("Temps partiel");
}  // namespace

const QStringList& AvenantFormState::types() {
    static const QStringList t{AFK::typeCdi, AFK::typeCdd, QStringLiteral("CTT"), QStringLiteral("Stage")};
    return t;
}

const QStringList& AvenantFormState::tempsTravailChoices() { return TempsTravail::choices(); }

// The exact match comes first, so a type already offered is returned untouched. The text is not
// trimmed before it is compared.
QString AvenantFormState::normalizeTypeContrat(const std::optional<QString>& type) {
    if (!type || type->isEmpty()) return AFK::typeCdi;
    if (types().contains(*type)) return *type;
    const QString lower = type->toLower();
    if (lower == QLatin1String("cdi")) return AFK::typeCdi;
    if (lower == QLatin1String("cdd")) return AFK::typeCdd;
    if (lower == QLatin1String("ctt") || lower == QLatin1String("interim")) return QStringLiteral("CTT");
    if (lower == QLatin1String("stage") || lower == QLatin1String("apprentissage")) return QStringLiteral("Stage");
    return AFK::typeCdi;
}

QString AvenantFormState::normalizeTempsTravail(const std::optional<QString>& temps) {
    if (!temps || temps->isEmpty()) return kAfsPlein;
    if (tempsTravailChoices().contains(*temps)) return *temps;
    return temps->toLower() == QLatin1String("partiel") ? kAfsPartiel : kAfsPlein;
}

// sources_ is declared before service_, so it is ready when the service is built from it. The
// effective date starts as the present local moment, time of day included, until setDate() puts
// the start of a day in its place.
AvenantFormState::AvenantFormState(HrSources sources, Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(sources),
      shop_(std::move(shop)),
      service_(sources_),
      dateEffet_(sources_.clock.now().toLocalTime()),
      type_(AFK::typeCdi),
      temps_(kAfsPlein) {
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    entrepriseId_ = id.isString() ? id.toString() : QString();
}

AvenantFormState::~AvenantFormState() = default;

// Replaces the terms typed so far, but leaves the effective date, the reason and the apply choice.
// changed() comes once, when all the fields agree with each other.
void AvenantFormState::chooseEmployee(const Employer& employee) {
    employee_ = employee;
    // Shown as money of the shop's currency: the stored amount is in cents for a cents currency.
    salary_ = MoneyField::textOfStored(employee.salaireBase, MoneyField::decimalsOf(shop_.devise));
    poste_ = employee.poste.value_or(QString());
    type_ = normalizeTypeContrat(employee.typeContrat);
    temps_ = normalizeTempsTravail(employee.tempsTravail);
    // The file keeps 0 for no duration.
    duree_ = employee.dureeContrat > 0 ? std::optional<qint64>(employee.dureeContrat) : std::nullopt;
    dureeText_ = duree_ ? QString::number(*duree_) : QString();
    emit changed();
}

void AvenantFormState::setDate(const QDate& day) {
    if (!day.isValid()) return;
    dateEffet_ = day.startOfDay();
    emit changed();
}

// Keeps the text as given, without normalizeTypeContrat(); only an empty one falls back to the CDI
// type. The duration typed so far stays, so changing the type back finds it again.
void AvenantFormState::setType(const QString& type) {
    type_ = type.isEmpty() ? AFK::typeCdi : type;
    emit changed();
}

void AvenantFormState::setTempsTravail(const QString& temps) {
    temps_ = temps.isEmpty() ? kAfsPlein : temps;
    emit changed();
}

// These four emit no changed(): neither showsDuration() nor endDate() depends on them.
void AvenantFormState::setPoste(const QString& text) { poste_ = text; }
void AvenantFormState::setSalaryText(const QString& text) { salary_ = text; }
void AvenantFormState::setMotif(const QString& text) { motif_ = text; }
void AvenantFormState::setApply(bool on) { apply_ = on; }

// The text stays as typed while the number follows it: " 6 " gives 6, "6 mois" or an empty text
// gives none. 0 and negative numbers are kept here and refused by save() when the type needs a
// duration.
void AvenantFormState::setDureeText(const QString& text) {
    dureeText_ = text;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    duree_ = ok ? std::optional<qint64>(n) : std::nullopt;
    emit changed();
}

bool AvenantFormState::showsDuration() const { return type_ != AFK::typeCdi; }

std::optional<QDateTime> AvenantFormState::endDate() const {
    return ContratEmployer::computeDateFinPrevue(dateEffet_, duree_, type_);
}

docdb::Map AvenantFormState::collect() const {
    const QString salaryText = salary_.trimmed();
    // A blank salary text means the amount in the employee's file; a typed 0 is an amount and is
    // written as 0.
    qint64 salary = employee_ ? employee_->salaireBase : 0;
    if (!salaryText.isEmpty()) {
        const std::optional<qint64> typed = MoneyField::parse(salaryText, shop_.devise);
        // A typed amount that is no money is refused rather than replaced by the file's.
        if (!typed || *typed < 0) throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), QStringLiteral("invalid_amount"));
        salary = *typed;
    }
    // Without a user the author key is still written, with an empty value, as is the duration key
    // when there is no duration.
    const std::optional<Utilisateur> user = sources_.session.user();
    return docdb::Map{
        {AFK::dateEffet, docdb::Value(dateEffet_)},
        {AFK::typeContrat, type_},
        {AFK::salaireBase, salary},
        {AFK::poste, poste_.trimmed()},
        {AFK::tempsTravail, temps_},
        {AFK::dureeMois, duree_ ? docdb::Value(*duree_) : docdb::Value()},
        {AFK::motif, motif_.trimmed()},
        {AFK::creePar, user ? docdb::Value(user->id) : docdb::Value()},
    };
}

QCoro::Task<AvenantFormState::Outcome> AvenantFormState::save() {
    if (saving_) co_return Outcome{};
    // employee_ is dereferenced further down, so this check has to stay ahead of that. The
    // refusals return before saving_ is set and so emit no savingChanged().
    if (!employee_)
        co_return Outcome{Outcome::Kind::invalid, afsTr(QStringLiteral("fill_required_fields")), afsTr(QStringLiteral("invalid_form"))};
    if (showsDuration() && (!duree_ || *duree_ < 1))
        co_return Outcome{Outcome::Kind::invalid, afsTr(QStringLiteral("contract_duration_required")), afsTr(QStringLiteral("invalid_form"))};
    docdb::Map data;
    try {
        data = collect();
    } catch (const std::exception& e) {
        co_return Outcome{Outcome::Kind::invalid, ContratsEmployesPageState::messageOf(e), afsTr(QStringLiteral("invalid_form"))};
    }
    // Set before the first suspension, so a second call made while the write is pending returns
    // the ignored outcome.
    saving_ = true;
    emit savingChanged(true);
    QPointer<AvenantFormState> self(this);
    // A copy in the coroutine's frame: service_ goes with the form if that is destroyed during the
    // write.
    const ContratEmployerService service = service_;
    Outcome outcome;
    try {
        auto creating = service.createAvenant(std::move(data), *employee_, apply_);
        const docdb::DocumentReference ref = co_await creating;
        outcome = Outcome{Outcome::Kind::saved, afsTr(QStringLiteral("amendment_saved")), afsTr(QStringLiteral("success")), ref.id()};
    } catch (const std::exception& e) {
        qCWarning(lcAvenantForm) << "amendment not saved:" << e.what();
        outcome = Outcome{Outcome::Kind::failed, ContratsEmployesPageState::messageOf(e), afsTr(QStringLiteral("error"))};
    }
    // Reached after success and after a caught failure alike, so a form that still exists can save
    // again.
    if (self) {
        self->saving_ = false;
        emit self->savingChanged(false);
    }
    co_return outcome;
}
