#pragma once

#include <QBluetoothUuid>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// What the Bluetooth transport needs of a connected printer: its write size and one write.
class BleLink {
public:
    virtual ~BleLink() = default;
    virtual int mtu() const = 0;
    virtual bool connected() const = 0;
    // One write of at most mtu() - 3 bytes to the chosen characteristic.
    virtual QCoro::Task<void> write(QByteArray part) = 0;
};

namespace BleWriting {

inline constexpr int attHeader = 3;
inline constexpr int defaultMtu = 23;
inline const QBluetoothUuid printerService{quint16(0x18F0)};
inline const QBluetoothUuid printerCharacteristic{quint16(0x2AF1)};

struct Candidate {
    QBluetoothUuid service;
    QBluetoothUuid characteristic;
    bool write = false;
    bool writeWithoutResponse = false;
};
// The first writable characteristic, preferring the printer service, then its characteristic,
// then write-without-response; none when nothing is writable.
std::optional<int> choose(const QList<Candidate>& candidates);

// The bytes of one chunk as writes of the link's MTU less 3 bytes, in order.
QCoro::Task<void> writeChunk(BleLink& link, QByteArray chunk);

}  // namespace BleWriting
