/*
 * Holds what the user has entered and turns it into one recorded operation. start loads the shop's
 * own categories in the background, while the form is already usable with the built-in ones. save
 * checks for blank texts, then the amount, then calls the service, and its two flags keep one form
 * from recording twice. A failure of the service comes back as a toast and leaves the entries in
 * place for another try.
 */
#include "trucks/camion_operation_form_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "trucks/camion_failure_text.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace {
QString cofTr(const QString& key) { return AppTranslations::tr(key); }
const QString cofAutreField = QStringLiteral("categorie_autre");
const QString cofMontantField = QStringLiteral("montant");
}  // namespace

// The clock is kept by reference and must outlive the form. constFirst needs a list that is not
// empty, which both built-in lists satisfy: an expense starts on "carburant". The date starts as
// the present moment, time of day included, until pickDate replaces it.
CamionOperationFormState::CamionOperationFormState(TruckSources sources, Boutique shop, Camion camion, CamionOperationType type,
                                                   QObject* parent)
    : QObject(parent),
      service_(sources),
      clock_(sources.clock),
      shop_(std::move(shop)),
      camion_(std::move(camion)),
      type_(type),
      categorie_(CamionOperationTypes::builtInCategories(type).constFirst()),
      date_(sources.clock.now()) {}

void CamionOperationFormState::start() {
    runInBackground(loadCustomCategories(), logBackgroundFailure(QStringLiteral("truck operation categories")));
}

QCoro::Task<void> CamionOperationFormState::loadCustomCategories() {
    // The form can be closed during the read, so after the wait its members are reached through
    // this pointer, which is null once the object is destroyed.
    const QPointer<CamionOperationFormState> self(this);
    try {
        auto reading = service_.getCustomCategories(shop_, type_);
        const QStringList custom = co_await reading;
        if (!self) co_return;
        self->custom_ = custom;
        self->loading_ = false;
        emit self->changed();
    } catch (const std::exception& e) {
        // The bar stays; the form still saves with a built-in category.
        qWarning().noquote() << "truck categories unread:" << e.what();
    }
}

QString CamionOperationFormState::headerKey() const {
    return isDepense() ? trKey("camion_add_depense") : trKey("camion_add_recette");
}

QStringList CamionOperationFormState::categories() const { return CamionOperation::categoriesWithCustom(custom_, type_); }

void CamionOperationFormState::selectCategorie(const QString& categorie) {
    categorie_ = categorie;
    emit changed();
}

bool CamionOperationFormState::isAutre() const { return categorie_ == CamionOperationTypes::autre; }

void CamionOperationFormState::setAutreText(const QString& text) {
    autre_ = text;
    // Typing clears an error but does not set one, so a field emptied again stays unmarked until
    // the next save.
    if (!autreError_.isEmpty() && !text.trimmed().isEmpty()) {
        autreError_.clear();
        emit changed();
    }
}

void CamionOperationFormState::setMontantText(const QString& text) {
    montant_ = text;
    if (!montantError_.isEmpty() && !text.trimmed().isEmpty()) {
        montantError_.clear();
        emit changed();
    }
}

std::optional<qint64> CamionOperationFormState::montant() const { return MoneyField::parse(montant_, shop_.devise); }

QDate CamionOperationFormState::firstDate() { return QDate(2020, 1, 1); }
QDate CamionOperationFormState::lastDate() const { return clock_.now().addDays(1).date(); }

void CamionOperationFormState::pickDate(const QDate& day) {
    if (!day.isValid()) return;
    // Both ends are allowed: 31 December 2019 becomes 1 January 2020, and a day past tomorrow
    // becomes tomorrow.
    date_ = QDateTime(std::clamp(day, firstDate(), lastDate()), QTime(0, 0));
    emit changed();
}

QString CamionOperationFormState::error(const QString& field) const {
    if (field == cofAutreField) return autreError_;
    if (field == cofMontantField) return montantError_;
    return {};
}

void CamionOperationFormState::save() {
    if (saving_ || saved_) return;
    // The fields first, their errors under them.
    autreError_ = isAutre() && autre_.trimmed().isEmpty() ? cofTr(trKey("camion_category_other_required")) : QString();
    montantError_ = montant_.trimmed().isEmpty() ? cofTr(trKey("compte_client_amount_required")) : QString();
    emit changed();
    if (!autreError_.isEmpty() || !montantError_.isEmpty()) return;
    const QString categorie = isAutre() ? autre_.trimmed() : categorie_;
    if (categorie.isEmpty()) {
        emit toast(false, cofTr(trKey("camion_category_other_required")), cofTr(trKey("error")));
        return;
    }
    // A text that does not parse becomes 0 and is refused along with zero and negatives; 1 is the
    // smallest amount accepted, in the currency's stored unit.
    const qint64 amount = montant().value_or(0);
    if (amount < 1) {
        emit toast(false, cofTr(trKey("compte_client_invalid_amount")), cofTr(trKey("error")));
        return;
    }
    // Set before the signal, since a slot connected to it directly may call save again.
    saving_ = true;
    emit busyChanged(true);
    try {
        if (isAutre()) service_.addCustomCategory(shop_, categorie, type_);
        const std::optional<QString> note = note_.isEmpty() ? std::nullopt : std::optional<QString>(note_);
        // The service hands the write over without waiting for its outcome, so a refusal that
        // comes later reaches the guard and not the catch below.
        const CamionOperation op = service_.enregistrerOperation(shop_, camion_, categorie, date_, amount, note, type_);
        // Set before busyChanged(false), so a button enabled by that signal cannot record again.
        saved_ = true;
        saving_ = false;
        emit busyChanged(false);
        emit recorded(op);
        emit toast(true, cofTr(isDepense() ? trKey("camion_depense_success") : trKey("camion_recette_success")),
                   cofTr(trKey("operation_successful")));
    } catch (const std::exception& e) {
        saving_ = false;
        emit busyChanged(false);
        emit toast(false, camionFailureText(e), cofTr(trKey("error")));
    }
}
