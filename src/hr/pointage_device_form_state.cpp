/*
 * Holds the terminal form's typed values and turns them into the map to store. The constructor
 * fills the texts from the terminal being edited or from a default one; save then runs validate,
 * formMap and the service's create or update. The push address has a path of its own: loadAddress
 * asks the back end and keeps the answer or an error, and pushAddress builds on that answer.
 * Signals tell the view when errors, saving or the address change.
 */
#include "hr/pointage_device_form_state.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "hr/pointage_device_keys.h"
#include "session/callable_functions.h"

#include <QPointer>

namespace PDevFK = PointageDeviceKeys;

namespace {
QString pdevFormTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

PointageDeviceFormState::PointageDeviceFormState(HrSources sources, Boutique shop, std::optional<PointageDevice> existing,
                                                 CallableFunctions* callables, QObject* parent)
    : QObject(parent), service_(sources), shop_(std::move(shop)), existing_(std::move(existing)), callables_(callables) {
    // Stays empty when the shop's company has no readable id, and save then writes nothing.
    entrepriseId_ = records::textForm(shop_.entreprise.value(QStringLiteral("id"))).value_or(QString());
    // A default terminal gives a new form its start: empty texts, no port, zkteco and active.
    const PointageDevice d = existing_.value_or(PointageDevice());
    texts_.insert(PDevFK::nom, d.nom);
    texts_.insert(PDevFK::serialNumber, d.serialNumber);
    texts_.insert(PDevFK::marque, PointageDeviceBrands::key(d.marque));
    texts_.insert(PDevFK::ipAddress, d.ipAddress.value_or(QString()));
    texts_.insert(PDevFK::port, d.port ? QString::number(*d.port) : QString());
    actif_ = d.actif;
}

QString PointageDeviceFormState::titleKey() const {
    return existing_ ? QStringLiteral("edit_biometric_device") : QStringLiteral("add_biometric_device");
}

void PointageDeviceFormState::setText(const QString& name, const QString& value) {
    texts_.insert(name, value);
    // Drops this field's message as soon as it is edited and signals only if there was one; the
    // next validate decides whether it returns.
    if (errors_.remove(name)) emit errorsChanged();
}

bool PointageDeviceFormState::validate() {
    errors_.clear();
    // Trimming serves the check alone: a name of spaces is refused, but " Porte " is saved with
    // its spaces, since formMap takes the text as typed.
    for (const QString& k : {PDevFK::nom, PDevFK::serialNumber})
        if (texts_.value(k).trimmed().isEmpty()) errors_.insert(k, pdevFormTr(QStringLiteral("field_required")));
    emit errorsChanged();
    return errors_.isEmpty();
}

docdb::Map PointageDeviceFormState::formMap() const {
    docdb::Map m;
    m.insert(PDevFK::nom, texts_.value(PDevFK::nom));
    m.insert(PDevFK::serialNumber, texts_.value(PDevFK::serialNumber));
    m.insert(PDevFK::marque, texts_.value(PDevFK::marque));
    const QString ip = texts_.value(PDevFK::ipAddress);
    m.insert(PDevFK::ipAddress, ip.isEmpty() ? docdb::Value() : docdb::Value(ip));
    // A blank port is not written: clearing it keeps the stored one.
    const QString port = texts_.value(PDevFK::port);
    if (!port.isEmpty()) {
        bool ok = false;
        const qint64 n = port.toLongLong(&ok);
        // "4370" is stored as the number 4370; "43a" writes an explicit null, which replaces the
        // stored port where a blank text would keep it.
        m.insert(PDevFK::port, ok ? docdb::Value(n) : docdb::Value());
    }
    m.insert(PDevFK::entrepriseId, entrepriseId_);
    m.insert(PDevFK::boutiqueId, shop_.id);
    m.insert(PDevFK::actif, existing_ ? actif_ : true);
    return m;
}

PointageDeviceFormState::Outcome PointageDeviceFormState::save() {
    Outcome out;
    // A save started while another runs, say from a slot on savingChanged, writes nothing and
    // answers the default invalid outcome.
    if (saving_) return out;
    if (!validate() || entrepriseId_.isEmpty()) return out;
    saving_ = true;
    emit savingChanged(true);
    try {
        const docdb::Map data = formMap();
        if (existing_) {
            service_.update(*existing_, data);
            out.deviceId = existing_->id;
        } else {
            out.deviceId = service_.create(data).id();
        }
        out.kind = Outcome::Kind::saved;
        out.message = pdevFormTr(existing_ ? QStringLiteral("biometric_device_updated") : QStringLiteral("biometric_device_added"));
        out.title = pdevFormTr(QStringLiteral("operation_success"));
    } catch (const std::exception&) {
        out.kind = Outcome::Kind::failed;
        out.message = pdevFormTr(QStringLiteral("unknown_error_occurred"));
        out.title = pdevFormTr(QStringLiteral("error"));
    }
    // Reached after success and after a caught exception alike, so a failed save can be tried
    // again.
    saving_ = false;
    emit savingChanged(false);
    return out;
}

QString PointageDeviceFormState::pushAddress() const {
    // The serial is the stored one, not the text being typed: an unsaved edit does not change the
    // address shown.
    if (serverAddress_.isEmpty() || !existing_) return {};
    return PointageDevice::pushAddress(serverAddress_, existing_->serialNumber);
}

QCoro::Task<void> PointageDeviceFormState::loadAddress() {
    if (!existing_ || !callables_) co_return;
    // The form may be destroyed while the answer is awaited. The pointer then reads null and the
    // coroutine ends before it touches a member.
    QPointer<PointageDeviceFormState> self(this);
    addressStatus_ = AddressStatus::loading;
    addressError_.clear();
    emit addressChanged();
    QString url;
    QString error;
    try {
        auto asking = PointageDeviceService::serverAddress(*callables_, existing_->id);
        url = co_await asking;
    } catch (const CallableError& e) {
        error = e.message().isEmpty() ? pdevFormTr(QStringLiteral("unknown_error_occurred")) : e.message();
    } catch (const std::exception&) {
        error = pdevFormTr(QStringLiteral("unknown_error_occurred"));
    }
    if (!self) co_return;
    serverAddress_ = url;
    addressError_ = error;
    // The error is tested first because a failure leaves url empty too; only an empty answer
    // without an error means notConfigured.
    addressStatus_ = !error.isEmpty() ? AddressStatus::failed : url.isEmpty() ? AddressStatus::notConfigured : AddressStatus::ready;
    emit addressChanged();
}
