#pragma once

#include "hr/hr_sources.h"
#include "hr/pointage_device.h"
#include "hr/pointage_device_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class CallableFunctions;

// The terminal form without its widgets: name and serial number (required), make, network
// address and port, and for an existing terminal its active switch and its push address, which
// the back end answers. Saving writes through the guarded writes and returns at once.
class PointageDeviceFormState : public QObject {
    Q_OBJECT
public:
    enum class AddressStatus { none, loading, ready, notConfigured, failed };
    struct Outcome {
        enum class Kind { saved, invalid, failed };
        Kind kind = Kind::invalid;
        QString message;  // translated, for the toast
        QString title;
        QString deviceId;
    };

    // callables: none, and the push address is not asked.
    PointageDeviceFormState(HrSources sources, Boutique shop, std::optional<PointageDevice> existing,
                            CallableFunctions* callables, QObject* parent = nullptr);

    const std::optional<PointageDevice>& existing() const { return existing_; }
    const QString& entrepriseId() const { return entrepriseId_; }
    QString titleKey() const;

    // Fields by stored name: "nom", "serial_number", "ip_address", "port" as typed, "marque" a
    // make's key; "actif" through setActif.
    QString text(const QString& name) const { return texts_.value(name); }
    void setText(const QString& name, const QString& value);
    bool actif() const { return actif_; }
    void setActif(bool on) { actif_ = on; }
    QString errorOf(const QString& name) const { return errors_.value(name); }

    // The required fields' messages; false when one is missing.
    bool validate();
    // The map the form saves: the fields, the company and the shop, "actif" (true for a new
    // terminal); a blank port is left out (kept as stored), a port that is no whole number null.
    docdb::Map formMap() const;
    bool saving() const { return saving_; }
    Outcome save();

    // ---- The push address of an existing terminal, asked of the back end.
    AddressStatus addressStatus() const { return addressStatus_; }
    // The server address the terminal is given, to copy; the push address shown.
    const QString& serverAddress() const { return serverAddress_; }
    QString pushAddress() const;
    const QString& addressError() const { return addressError_; }
    QCoro::Task<void> loadAddress();

signals:
    void errorsChanged();
    void savingChanged(bool saving);
    void addressChanged();

private:
    PointageDeviceService service_;
    Boutique shop_;
    std::optional<PointageDevice> existing_;
    CallableFunctions* callables_;
    QString entrepriseId_;
    QHash<QString, QString> texts_;
    QHash<QString, QString> errors_;
    bool actif_ = true;
    bool saving_ = false;
    AddressStatus addressStatus_ = AddressStatus::none;
    QString serverAddress_;
    QString addressError_;
};
