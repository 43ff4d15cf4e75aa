/*
 * Carries one booking form from opening to save. The constructor fills the fields from the stored
 * booking or with defaults, loadFloor brings the areas and the stored choice, and chooseArea,
 * chooseTable and pick record what the user changes. save checks the texts and passes the map
 * built by data to the bookings' service. The two touched flags tell a choice the user cleared
 * from a stored one that could not be shown, and only the first is deleted on an edit.
 */
#include "restaurant/reservation_form_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/phone_number.h"
#include "foundation/record_fields.h"
#include "restaurant/reservation_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace K = ReservationKeys;

namespace {
Q_LOGGING_CATEGORY(lcReservationForm, "dorvik.restaurant.reservation_form")

constexpr qint64 kDaySecs = 86400;
// 365 times 86400 seconds, so a leap day in between makes the last day fall one day before the
// anniversary.
constexpr qint64 kYearSecs = 31536000;

// The booking's own area wins; the one nested in its table's copy serves when the first is absent
// or has no id.
std::optional<QString> areaIdOf(const Reservation& r) {
    if (r.section) {
        if (auto id = records::textForm(r.section->value(K::tableId))) return id;
    }
    if (r.table) {
        const docdb::Value s = r.table->value(K::section);
        if (s.isMap()) return records::textForm(s.toMap().value(K::tableId));
    }
    return std::nullopt;
}
}  // namespace

ReservationFormState::ReservationFormState(ReservationService bookings, FloorPlanService floor, platform::Clock& clock,
                                           Boutique shop, std::optional<Reservation> existing, QObject* parent)
    : QObject(parent),
      bookings_(std::move(bookings)),
      floor_(std::move(floor)),
      clock_(clock),
      shop_(std::move(shop)),
      existing_(std::move(existing)) {
    if (existing_) {
        name = existing_->nom;
        phone = existing_->telephone.value_or(QString());
        guests = QString::number(existing_->couverts);
        notes = existing_->notes.value_or(QString());
        dateTime_ = existing_->dateHeure;
    } else {
        // A new booking starts with two guests, one hour from now.
        guests = QStringLiteral("2");
        dateTime_ = clock_.now().addSecs(3600);
    }
}

QString ReservationFormState::title() const { return T(isEdit() ? "edit_reservation" : "add_reservation"); }

QDate ReservationFormState::firstDay() const { return clock_.now().addSecs(-kDaySecs).date(); }
QDate ReservationFormState::lastDay() const { return clock_.now().addSecs(kYearSecs).date(); }

void ReservationFormState::pick(const QDate& day, const QTime& time) {
    // An invalid day or time leaves the former date and time in place and signals nothing.
    if (!day.isValid() || !time.isValid()) return;
    dateTime_ = QDateTime(day, QTime(time.hour(), time.minute(), 0));
    emit changed();
}

QCoro::Task<void> ReservationFormState::loadFloor() {
    // The form may be destroyed while a read is suspended; the pointer then turns null and the
    // coroutine ends.
    const QPointer<ReservationFormState> self(this);
    try {
        // Each task is made before its await: a temporary inside a co_await expression is not
        // kept safely by this compiler.
        auto reading = floor_.sections(shop_).get();
        const docdb::QuerySnapshot snap = co_await reading;
        if (!self) co_return;
        std::vector<Section> areas;
        for (const docdb::DocumentSnapshot& d : snap.docs()) areas.push_back(Section::fromJson(d.id(), d.data()));
        areas_ = std::move(areas);
        const std::optional<QString> stored = existing_ ? areaIdOf(*existing_) : std::nullopt;
        // A new booking has no stored area, and one whose area is no longer among the shop's finds
        // none here; either way the form opens with no area chosen.
        if (const std::optional<Section> area = areaOf(stored)) {
            areaId_ = area->id;
            auto listing = floor_.freeTables(*area);
            tables_ = co_await listing;
            if (!self) co_return;
            // existing_ is set here, since an area is found only from a stored booking's id.
            const std::optional<QString> table = existing_->tableId();
            // A stored table that is not offered leaves tableId_ empty and tableTouched_ false,
            // which is how data knows to leave it alone.
            for (const TableSection& t : std::as_const(tables_))
                if (table && t.id == *table) tableId_ = t.id;
        }
    } catch (const std::exception& e) {
        qCInfo(lcReservationForm) << "floor plan not read:" << e.what();
        if (!self) co_return;
        // Areas read before the failure stay in place; only the flag tells that the floor is
        // incomplete.
        unavailable_ = true;
    }
    // Reached after success and failure alike, so the form does not stay in its loading state.
    loading_ = false;
    emit changed();
}

QCoro::Task<void> ReservationFormState::chooseArea(std::optional<QString> areaId) {
    const QPointer<ReservationFormState> self(this);
    // Numbers this choice so that a late answer can be told from the current one: after picking A
    // (1) and then B (2), A's tables arrive with 1 against 2 and are dropped. Choosing none counts
    // too and cancels a pending load.
    const int mine = ++areaLoads_;
    // The table is touched as well because its choice is cleared below: saving an edit now deletes
    // the stored table unless a new one is picked.
    areaTouched_ = tableTouched_ = true;
    areaId_ = areaId;
    tableId_.reset();
    tables_.clear();
    // Signalled before the read, so that the old area's tables disappear at once.
    emit changed();
    const std::optional<Section> area = areaOf(areaId);
    if (!area) co_return;
    try {
        auto listing = floor_.freeTables(*area);
        // The answer waits in a local until the check below has passed, so it cannot replace the
        // tables of a newer choice.
        QList<TableSection> tables = co_await listing;
        if (!self || mine != areaLoads_) co_return;
        tables_ = std::move(tables);
    } catch (const std::exception& e) {
        qCInfo(lcReservationForm) << "free tables not read:" << e.what();
        if (!self || mine != areaLoads_) co_return;
        unavailable_ = true;
    }
    emit changed();
}

// The id is not checked against the offered tables; data treats one that is not among them as no
// table.
void ReservationFormState::chooseTable(std::optional<QString> tableId) {
    tableTouched_ = true;
    tableId_ = std::move(tableId);
    emit changed();
}

std::optional<Section> ReservationFormState::areaOf(const std::optional<QString>& id) const {
    if (!id) return std::nullopt;
    for (const Section& s : areas_)
        if (s.id == *id) return s;
    return std::nullopt;
}

QString ReservationFormState::nameError(const QString& text) { return text.trimmed().isEmpty() ? T("required") : QString(); }

QString ReservationFormState::guestsError(const QString& text) {
    bool ok = false;
    // Blanks around the number are accepted, so " 4 " passes, while "2.5", "0" and an empty text
    // do not.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok && n >= 1 ? QString() : T("required");
}

docdb::Map ReservationFormState::data() const {
    const bool edit = isEdit();
    docdb::Map m;
    // A cleared field is deleted on an edit; a new booking simply goes without it.
    const auto put = [&](const QString& key, const std::optional<docdb::Value>& value, bool cleared) {
        // With neither a value nor a clearing the key stays out of the map, and an update then
        // keeps what is stored. Phone and notes count as cleared whenever empty, because the form
        // was filled with their stored texts.
        if (value) m.insert(key, *value);
        else if (edit && cleared) m.insert(key, docdb::FieldValue::deleteField());
    };
    m.insert(K::nom, name.trimmed());
    const QString tel = PhoneNumbers::stored(phone);
    put(K::telephone, tel.isEmpty() ? std::nullopt : std::optional<docdb::Value>(tel), true);
    bool ok = false;
    const qint64 n = guests.trimmed().toLongLong(&ok, 10);
    // The fallback of 1 matters only to a caller of data that has not run the checks made in save.
    m.insert(K::couverts, ok ? n : qint64(1));
    m.insert(K::dateHeure, dateTime_);
    const QString note = notes.trimmed();
    put(K::notes, note.isEmpty() ? std::nullopt : std::optional<docdb::Value>(note), true);
    const std::optional<Section> area = areaOf(areaId_);
    put(K::section, area ? std::optional<docdb::Value>(Reservation::sectionMap(*area)) : std::nullopt, areaTouched_);
    std::optional<docdb::Value> table;
    // The copy is built from the offered tables. If the stored table is now occupied and was left
    // alone, no value is found, the touched flag is false and the booking keeps it.
    for (const TableSection& t : tables_)
        if (tableId_ && t.id == *tableId_) table = docdb::Value(Reservation::tableMap(t));
    put(K::table, table, tableTouched_);
    // An edit writes back the status the booking had when the form opened.
    m.insert(K::status, existing_ ? existing_->status : ReservationStatus::prevue);
    return m;
}

std::optional<QString> ReservationFormState::save() {
    // Checked before the service is called, so an invalid form writes nothing.
    if (!nameError(name).isEmpty() || !guestsError(guests).isEmpty()) return T("required");
    try {
        if (existing_) bookings_.update(*existing_, data());
        else bookings_.create(shop_, data());
    } catch (const dorvik::Error& e) {
        return AppTranslations::tr(e.translationKey());
    } catch (const std::exception& e) {
        qCInfo(lcReservationForm) << "booking not saved:" << e.what();
        return T("floor_error_generic");
    }
    return std::nullopt;
}
