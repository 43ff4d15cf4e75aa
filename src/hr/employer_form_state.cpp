/*
 * Keeps the values of an employee form, checks them and saves them, without any widget. One static
 * table of fields drives the starting values, the checks, the order of refusals and the map that
 * is sent. Typed texts, dates, folded panels and refusals are kept by field or section, and
 * signals announce their changes. save() validates first, then write() checks the consent,
 * collects the map, sends a newly picked photo and creates or updates the record. The id fixed in
 * the constructor ties the photo's path to the record and lets a repeated save find the employee
 * it already created.
 */
#include "hr/employer_form_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/money_field.h"
#include "foundation/phone_number.h"
#include "foundation/picture_preparation.h"
#include "hr/employer_keys.h"
#include "platform/file_storage.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
Q_LOGGING_CATEGORY(lcEmployerForm, "dorvik.hr.form")

namespace EFK = EmployerKeys;
using EFS = EmployerFormState;

QString efsTr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// A storage path takes ASCII letters, digits, ".", "_" and "-" only.
QString efsReducedName(const QString& name) {
    QString out;
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
                           c == QLatin1Char('-');
        // Each refused character becomes one underscore, so "été 1.png" gives "_t__1.png". Letters
        // with accents count as refused, which is why the ranges are spelled out instead of asking
        // QChar::isLetter.
        out += plain ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("photo.jpg") : out;
}

bool efsLooksLikeEmail(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(text.trimmed()).hasMatch();
}

// None for anything that is not entirely a whole number in 64 bits: " 12 " gives 12, while "1.5",
// "12 mois" and an empty text give none.
std::optional<qint64> efsWholeNumber(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}
}  // namespace

const QString EmployerFormState::nationaliteParDefaut = QStringLiteral("Guinéenne");

const std::vector<EFS::Field>& EmployerFormState::fields() {
    using K = Kind;
    using S = Section;
    // The order matters: checks and refusals walk it from the top, so the first refused entry is
    // the one the user is told about. The names double as stored keys. field() hands out pointers
    // into this vector, so it must stay unchanged once built.
    static const std::vector<Field> all{
        {EFK::nom, trKey("first_last_name_required"), K::text, S::personal, true},
        {EFK::matricule, trKey("employee_id_optional"), K::text, S::personal},
        {EFK::biometricUserId, trKey("biometric_user_id_optional"), K::text, S::personal},
        {EFK::telephone, trKey("phone_number_required"), K::text, S::personal, true},
        {EFK::email, trKey("email_optional"), K::text, S::personal},
        {EFK::adresse, trKey("full_address_optional"), K::multiline, S::personal},
        {EFK::dateNaissance, trKey("birth_date_optional"), K::date, S::personal},
        {EFK::lieuNaissance, trKey("birth_place_optional"), K::text, S::personal},
        {EFK::nationalite, trKey("nationality_optional"), K::text, S::personal},
        {EFK::numeroPieceIdentite, trKey("id_card_number_optional"), K::text, S::personal},
        {EFK::poste, trKey("position_required"), K::text, S::professional, true},
        {EFK::departement, trKey("department_optional"), K::text, S::professional},
        {EFK::dateEngagement, trKey("hire_date_optional"), K::date, S::professional},
        {EFK::status, trKey("status"), K::choice, S::professional},
        {EFK::typeContrat, trKey("contract_type"), K::choice, S::professional},
        {EFK::dureeContrat, trKey("contract_duration"), K::number, S::professional},
        {EFK::tempsTravail, trKey("work_time"), K::choice, S::professional},
        {EFK::salaireBase, trKey("base_salary_required"), K::money, S::remuneration, true},
        {EFK::avantageNature, trKey("benefits_in_kind_optional"), K::money, S::extras},
        {EFK::impotRevenu, trKey("income_tax_optional"), K::money, S::extras},
        {EFK::primesEventuelles, trKey("occasional_bonuses_optional"), K::money, S::extras},
        {EFK::fraisProfessionnels, trKey("professional_expenses_optional"), K::money, S::extras},
        {EFK::mutuelleSante, trKey("health_insurance_optional"), K::money, S::extras},
        {EFK::assuranceVie, trKey("life_insurance_optional"), K::money, S::extras},
        {EFK::primeTransport, trKey("transport_allowance_optional"), K::money, S::extras},
        {EFK::primeChertevie, trKey("cost_of_living_allowance_optional"), K::money, S::extras},
        {EFK::primeLogement, trKey("housing_allowance_optional"), K::money, S::extras},
        {EFK::numeroFiscal, trKey("tax_number_optional"), K::text, S::tax},
        {EFK::numeroSecuriteSociale, trKey("social_security_number_optional"), K::text, S::tax},
        {EFK::nomBanque, trKey("bank_name_optional"), K::text, S::bank},
        {EFK::iban, trKey("iban_optional"), K::text, S::bank},
        {EFK::bic, trKey("bic_optional"), K::text, S::bank},
    };
    return all;
}

const EFS::Field* EmployerFormState::field(const QString& name) {
    for (const Field& f : fields())
        if (f.name == name) return &f;
    return nullptr;
}

// These are the values as stored, not translated labels. The status names come from
// EmployerStatuses, so a choice made here is read back by fromName; a name without choices gives
// an empty list.
QStringList EmployerFormState::choicesOf(const QString& name) {
    if (name == EFK::status) {
        QStringList out;
        for (EmployerStatus s : {EmployerStatus::actif, EmployerStatus::inactif, EmployerStatus::conge, EmployerStatus::suspendu})
            out << EmployerStatuses::name(s);
        return out;
    }
    if (name == EFK::typeContrat) return {QStringLiteral("CDI"), QStringLiteral("CDD"), QStringLiteral("CTT"), QStringLiteral("Stage")};
    if (name == EFK::tempsTravail)
        return {QStringLiteral("Temps plein"),      QStringLiteral("Temps partiel"),   QStringLiteral("Temps partagé"),
                QStringLiteral("Travail flexible"), QStringLiteral("Travail de nuit"), QStringLiteral("Travail en rotation")};
    return {};
}

EmployerFormState::EmployerFormState(HrSources sources, platform::FileStorage* files, FilePicker* picker, Boutique shop,
                                     std::optional<Employer> existing, QObject* parent)
    : QObject(parent),
      sources_(sources),
      files_(files),
      picker_(picker),
      shop_(std::move(shop)),
      existing_(std::move(existing)),
      service_(sources) {
    // A new employee gets its document id before anything is saved. uploadPhoto needs it for the
    // storage path, and a second save after a half-finished one must aim at the same record.
    id_ = existing_ ? existing_->id : sources_.db.collection(EFK::collection).doc().id();
    for (const Field& f : fields()) {
        if (f.kind == Kind::date) {
            // Any date field other than the birth date takes the hire date, which holds while the
            // table has just these two. A third date field needs its own branch here.
            std::optional<QDateTime> at = !existing_                           ? std::nullopt
                                          : f.name == EFK::dateNaissance ? existing_->dateNaissance
                                                                              : existing_->dateEngagement;
            if (at) dates_.insert(f.name, at->toLocalTime().date());
            continue;
        }
        const QString t = initialText(f);
        // A null text leaves the field unset, and collect() then leaves a text key out of the map
        // instead of writing an empty text.
        if (!t.isNull()) texts_.insert(f.name, t);
    }
    // An employee already carrying a terminal id opens with the consent ticked, so an unrelated
    // edit is not refused in write().
    consent_ = existing_ && existing_->biometricUserId.has_value();
    if (existing_) photoUrl_ = existing_->photo;
}

EmployerFormState::~EmployerFormState() = default;

// Status and nationality have a starting value even for a new employee; other fields start unset.
// For an existing one the value is looked up by key in its toJson map, which spares a branch per
// field.
QString EmployerFormState::initialText(const Field& f) const {
    if (f.name == EFK::status) return EmployerStatuses::name(existing_ ? existing_->status : EmployerStatus::actif);
    if (f.name == EFK::nationalite) {
        if (existing_ && existing_->nationalite) return *existing_->nationalite;
        return nationaliteParDefaut;
    }
    if (!existing_) return {};
    const docdb::Map stored = existing_->toJson();
    if (f.kind == Kind::money) {
        const qint64 amount = Employer::amountOf(stored, f.name);
        // Zero opens as a blank field rather than "0", and collect() turns the blank back into 0.
        // The number of decimals follows the shop's currency.
        return amount == 0 ? QString() : MoneyField::textOfStored(amount, MoneyField::decimalsOf(shop_.devise));
    }
    if (f.kind == Kind::number) return existing_->dureeContrat < 1 ? QString() : QString::number(existing_->dureeContrat);
    const docdb::Value v = stored.value(f.name);
    return v.isString() ? v.toString() : QString();
}

QString EmployerFormState::titleKey() const {
    return isEdit() ? trKey("edit_employee_title") : trKey("add_employee_title");
}

QString EmployerFormState::labelOf(const Field& f) const {
    return AppTranslations::tr(f.labelKey).replace(QStringLiteral("{currency}"), shop_.devise);
}

std::optional<QString> EmployerFormState::text(const QString& name) const { return texts_.value(name); }

void EmployerFormState::setText(const QString& name, const QString& text) {
    if (texts_.value(name) == text && texts_.contains(name)) return;
    texts_.insert(name, text);
    // Typing withdraws the field's refusal without checking the new text; the next validate()
    // decides again.
    if (errors_.remove(name)) emit errorsChanged();
    emit valuesChanged();
}

std::optional<QDate> EmployerFormState::date(const QString& name) const { return dates_.value(name); }

void EmployerFormState::setDate(const QString& name, std::optional<QDate> day) {
    dates_.insert(name, day);
    emit valuesChanged();
}

void EmployerFormState::setConsent(bool checked) {
    if (consent_ == checked) return;
    consent_ = checked;
    emit valuesChanged();
}

bool EmployerFormState::unfolded(Section s) const { return folds_.value(int(s), false); }

void EmployerFormState::setUnfolded(Section s, bool open) {
    // A panel that was never touched counts as folded. Folding drops the refusals but keeps what
    // was typed, so unfolding brings the same values back.
    if (unfolded(s) == open) return;
    folds_.insert(int(s), open);
    // A panel folded again leaves the form: its refusals go with it.
    if (!open)
        for (const Field& f : fields())
            if (f.section == s) errors_.remove(f.name);
    emit foldsChanged();
    emit errorsChanged();
}

// validate() and collect() both ask this, so they must agree on it: a bad amount in a folded
// extras panel neither blocks the save nor reaches the record. Personal, professional and pay
// fields are always in.
bool EmployerFormState::included(const Field& f) const {
    switch (f.section) {
    case Section::extras:
    case Section::tax:
    case Section::bank:
        return unfolded(f.section);
    default:
        return true;
    }
}

QString EmployerFormState::check(const Field& f) const {
    if (f.kind == Kind::date) return {};
    const QString t = texts_.value(f.name).value_or(QString());
    // Blank is settled before the format tests, so an empty optional email passes and an empty
    // required phone gets the "required" text rather than the "invalid" one.
    if (t.trimmed().isEmpty()) return f.required ? efsTr("field_required") : QString();
    if (f.name == EFK::telephone && !Employer::validatePhoneStatic(t)) return efsTr("invalid_phone");
    if (f.name == EFK::email && !efsLooksLikeEmail(t)) return efsTr("invalid_email");
    if (f.kind == Kind::number && !efsWholeNumber(t)) return efsTr("enter_whole_number");
    if (f.kind == Kind::money && !MoneyField::parse(t, shop_.devise)) return efsTr("invalid_amount");
    return {};
}

bool EmployerFormState::validate() {
    errors_.clear();
    for (const Field& f : fields()) {
        if (!included(f)) continue;
        const QString why = check(f);
        if (!why.isEmpty()) errors_.insert(f.name, why);
    }
    emit errorsChanged();
    return errors_.isEmpty();
}

// Meant to run after validate(), which has already refused unreadable numbers and amounts. Unset
// texts and dates leave their keys out, whereas amounts and the duration are written as 0 when
// blank.
docdb::Map EmployerFormState::collect() const {
    docdb::Map data;
    for (const Field& f : fields()) {
        if (!included(f)) continue;
        if (f.kind == Kind::date) {
            const std::optional<QDate> day = dates_.value(f.name);
            // A day is stored as the instant of its local start, matching the readers that turn
            // the timestamp back to local time before taking the day.
            if (day) data.insert(f.name, docdb::Value(docdb::Timestamp::fromDateTime(day->startOfDay())));
            continue;
        }
        const std::optional<QString> t = texts_.value(f.name);
        if (f.kind == Kind::money) {
            data.insert(f.name, docdb::Value(t ? MoneyField::parse(*t, shop_.devise).value_or(0) : qint64(0)));
            continue;
        }
        if (f.kind == Kind::number) {
            data.insert(f.name, docdb::Value(t && !t->trimmed().isEmpty() ? efsWholeNumber(*t).value_or(0) : qint64(0)));
            continue;
        }
        if (t) data.insert(f.name, docdb::Value(*t));
    }
    return data;
}

QCoro::Task<bool> EmployerFormState::pickPhoto() {
    // Refused while a save runs, since that save reads the picture's bytes and name and clears the
    // bytes once they are sent.
    if (!picker_ || saving_) co_return false;
    FilePick ask;
    ask.kind = FilePick::Kind::picture;
    ask.titleKey = QStringLiteral("change_photo");
    ask.nameFilters = {QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)")};
    auto picking = picker_->pick(ask);
    const std::vector<PickedFile> picked = co_await picking;
    // Closing the picker without a choice leaves an earlier picture as it was.
    if (picked.empty()) co_return false;
    QFile file(picked.front().path);
    std::optional<QByteArray> narrowed;
    // A file that cannot be opened and one that is no readable picture both leave narrowed empty,
    // so they share the refusal below and the previous picture stays.
    if (file.open(QIODevice::ReadOnly)) narrowed = PicturePreparation::narrowedJpeg(file.readAll(), 800, 85);
    if (!narrowed) {
        emit photoRefused(efsTr("photo_unreadable"));
        co_return false;
    }
    photoBytes_ = *narrowed;
    photoName_ = picked.front().name.isEmpty() ? QStringLiteral("photo.jpg") : picked.front().name;
    emit photoChanged();
    co_return true;
}

QCoro::Task<QString> EmployerFormState::uploadPhoto() {
    if (!files_) throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), dorvik::kUnknownErrorKey,
                                     QStringLiteral("no file storage for the employee's photo"));
    // The directory is a member because QTemporaryDir deletes its folder when destroyed; it has to
    // outlive the transfer that reads the file. Later pictures reuse it.
    if (!photoDir_) photoDir_ = std::make_unique<QTemporaryDir>();
    const QString local = photoDir_->filePath(QStringLiteral("photo.jpg"));
    QFile out(local);
    // The written size is compared too, so a full disk stops the save here instead of sending a
    // cut picture.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(photoBytes_) != photoBytes_.size())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::Internal), dorvik::kUnknownErrorKey, QStringLiteral("photo not written"));
    // Closing flushes the buffer; without it putFile could read an incomplete file.
    out.close();
    // The time in milliseconds gives a later picture its own path. Id "E1", time 1000 and "ma
    // photo.jpg" make "employes/E1/1000_ma_photo.jpg".
    const QString path = QStringLiteral("employes/%1/%2_%3")
                             .arg(id_, QString::number(sources_.clock.now().toMSecsSinceEpoch()), efsReducedName(photoName_));
    auto put = files_->putFile(path, local, QStringLiteral("image/jpeg"));
    co_await put;
    // Asked for after the transfer has ended, since the address belongs to a stored file.
    auto address = files_->downloadUrl(path);
    const QString url = co_await address;
    co_return url;
}

// Walks the table rather than errors_, so the answer follows the form's order and not that of the
// container.
QString EmployerFormState::firstRefusedField() const {
    for (const Field& f : fields())
        if (!errors_.value(f.name).isEmpty()) return f.name;
    return {};
}

QString EmployerFormState::firstRefusal() const {
    for (const Field& f : fields()) {
        const QString why = errors_.value(f.name);
        if (why.isEmpty()) continue;
        QString label = labelOf(f);
        // Labels of required fields may carry a star, which has no place in a sentence: "Poste *"
        // becomes "Poste : " followed by the reason.
        label.remove(QLatin1Char('*'));
        return label.trimmed() + QStringLiteral(" : ") + why;
    }
    return {};
}

QCoro::Task<EFS::Outcome> EmployerFormState::save() {
    // A second call during a save gets a default Outcome and changes nothing, so a double press
    // cannot write twice.
    if (saving_) co_return Outcome{};
    // Said as well as marked: the refused field may lie out of sight.
    if (!validate()) co_return Outcome{Outcome::Kind::invalid, firstRefusal(), efsTr("error")};
    // Set before the first wait, since other calls can come in while write() is suspended.
    saving_ = true;
    emit savingChanged(true);
    auto writing = write();
    const Outcome outcome = co_await writing;
    // write() turns standard exceptions into outcomes, so a failed save also gets here and the
    // form can be used again.
    saving_ = false;
    emit savingChanged(false);
    co_return outcome;
}

QCoro::Task<EFS::Outcome> EmployerFormState::write() {
    // Before anything is sent: a refusal must leave no picture that no record names.
    const QString terminal = texts_.value(EFK::biometricUserId).value_or(QString());
    const bool terminalSet = !terminal.trimmed().isEmpty();
    if (terminalSet && !consent_) co_return Outcome{Outcome::Kind::refused, efsTr("biometric_consent_label"), efsTr("error")};
    try {
        // The map is a copy taken now: what the user types while the picture is being sent is not
        // part of this save.
        docdb::Map data = collect();
        // The number is put in its stored form in the map alone; the field keeps what the user
        // typed.
        if (data.value(EFK::telephone).isString()) data.insert(EFK::telephone, PhoneNumbers::stored(data.value(EFK::telephone).toString()));
        if (!photoBytes_.isEmpty()) {
            auto sending = uploadPhoto();
            photoUrl_ = co_await sending;
            // Sent: a retried save keeps this address rather than sending the picture again.
            photoBytes_.clear();
            emit photoChanged();
        }
        // The key is always written: the new address, else the one the employee already had, else
        // null.
        data.insert(EFK::photo, photoUrl_ ? docdb::Value(*photoUrl_) : docdb::Value());
        if (!data.contains(EFK::status)) data.insert(EFK::status, EmployerStatuses::name(EmployerStatus::actif));
        // The consent time is set by the server on each save that has a terminal id, not just on
        // the first.
        if (terminalSet) data.insert(EFK::biometricConsentAt, docdb::FieldValue::serverTimestamp());
        if (!isEdit() && !created_) {
            auto creating = service_.create(shop_, data, id_);
            co_await creating;
            // Marked before the read-back, so that if reading fails or finds nothing, the next
            // save takes the update path below instead of creating the employee again.
            created_ = true;
            auto reading = service_.find(id_);
            const std::optional<Employer> stored = co_await reading;
            // Ends in the catch below: the user is told of a failure although create() has
            // returned, and a further save then updates that record.
            if (!stored) throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), dorvik::kUnknownErrorKey,
                                             QStringLiteral("the new employee did not read back"));
            co_return Outcome{Outcome::Kind::added, efsTr("employee_added_success_with_contract"), efsTr("operation_success")};
        }
        data.insert(EFK::boutique, EmployerService::boutiqueCopy(shop_));
        // Without a shop company the key is left out, so this save does not put an empty map in
        // the employee's company.
        if (!shop_.entreprise.isEmpty()) data.insert(EFK::entreprise, shop_.entreprise);
        if (isEdit()) {
            // Nothing is awaited here: the success text is answered as soon as update() returns
            // without throwing.
            service_.update(*existing_, data);
            co_return Outcome{Outcome::Kind::modified, efsTr("employee_modified_success"), efsTr("operation_success")};
        }
        // Created by an earlier save whose read-back failed: the same employee, updated.
        docdb::Map base = data;
        // The server time is a marker, not a stored value, so it stays out of the map read as an
        // Employer; data still carries it to update().
        base.remove(EFK::biometricConsentAt);
        // fromJson throws without a name, but validate() has already required one.
        service_.update(Employer::fromJson(id_, base), data);
        co_return Outcome{Outcome::Kind::added, efsTr("employee_added_success_with_contract"), efsTr("operation_success")};
    } catch (const std::exception& e) {
        // The cause goes to the log; apart from a denied permission, the user gets the general
        // text at the end.
        qCWarning(lcEmployerForm) << "employee not saved:" << e.what();
        // The server's refusal (a right its role table does not give) is said as a refusal.
        if (dorvik::hasCode(e, dorvik::Code::PermissionDenied))
            co_return Outcome{Outcome::Kind::refused, efsTr("permission_denied"), efsTr("error")};
    }
    co_return Outcome{Outcome::Kind::failed, efsTr("unknown_error_occurred"), efsTr("error")};
}
