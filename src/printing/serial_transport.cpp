/*
 * Prints to serial ports, keeping one open port per device address for the length of a ticket. The
 * first chunk opens the port, later chunks find it in open_, and finishTicket closes it and
 * removes it. The key is the full address, speed included, so the same text must be passed
 * throughout.
 */
#include "printing/serial_transport.h"

#include "printing/printer_errors.h"

#include <QCoro/QCoroIODevice>
#include <QSerialPort>
#include <QSerialPortInfo>

SerialTransport::SerialTransport() = default;

SerialTransport::~SerialTransport() {
    // Covers ports whose ticket was never finished; deleting a QSerialPort also closes it.
    for (QSerialPort* p : std::as_const(open_)) delete p;
}

std::optional<SerialTransport::PortSpec> SerialTransport::parseAddress(const QString& address) {
    const QString a = address.trimmed();
    PortSpec spec;
    // The last "@" separates the speed: "COM3@19200" gives COM3 at 19200 and "COM3" keeps 9600.
    // "@9600" has no port, and "COM3@" or "COM3@0" no usable speed, so these give nullopt.
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    spec.port = at >= 0 ? a.left(at) : a;
    if (spec.port.isEmpty()) return std::nullopt;
    if (at >= 0) {
        bool ok = false;
        const int baud = a.mid(at + 1).toInt(&ok);
        if (!ok || baud <= 0) return std::nullopt;
        spec.baud = baud;
    }
    return spec;
}

QCoro::Task<void> SerialTransport::discover(ConnectionType kind) {
    QList<PrinterDevice> found;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PrinterDevice d;
        d.type = ConnectionType::SERIAL;
        d.address = info.systemLocation();
        d.name = info.description().isEmpty() ? info.portName() : info.description() + QStringLiteral(" (") + info.portName() + QLatin1Char(')');
        found.append(d);
    }
    // Emitted even when no port exists, so that listeners can replace an older list with an empty
    // one.
    emit devicesFound(kind, found);
    co_return;
}

// There is no link to set up in advance; the port opens with the first chunk.
QCoro::Task<bool> SerialTransport::connectDevice(PrinterDevice) { co_return true; }

QCoro::Task<void> SerialTransport::printData(PrinterDevice device, QByteArray data) {
    QSerialPort* port = open_.value(device.address);
    if (!port) {
        const std::optional<PortSpec> spec = parseAddress(device.address);
        if (!spec) throw PrinterErrors::unreachable(QStringLiteral("bad serial address: ") + device.address);
        port = new QSerialPort(spec->port);
        port->setBaudRate(spec->baud);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        if (!port->open(QIODevice::WriteOnly)) {
            // Read before the port is deleted, as the message belongs to it.
            const QString why = port->errorString();
            delete port;
            throw PrinterErrors::unreachable(device.address + QStringLiteral(": ") + why);
        }
        // Stored only once open, so a failed attempt leaves nothing behind and the next chunk
        // tries again.
        open_.insert(device.address, port);
    }
    if (port->write(data) != data.size()) throw PrinterErrors::unreachable(device.address + QStringLiteral(": ") + port->errorString());
    // write() only buffers the data, so this waits until the buffer is empty. The time limit
    // applies to each wait, not to the whole chunk.
    while (port->bytesToWrite() > 0) {
        auto writing = qCoro(port).waitForBytesWritten(std::chrono::milliseconds(writeTimeoutMs));
        const std::optional<qint64> written = co_await writing;
        if (!written) throw PrinterErrors::timeout(device.address + QStringLiteral(": ") + port->errorString());
    }
}

QCoro::Task<void> SerialTransport::finishTicket(PrinterDevice device) {
    // take() gives null for an unknown address, which makes a repeated call harmless.
    QSerialPort* port = open_.take(device.address);
    if (port) {
        port->close();
        // Deletion is left to the event loop, in case events for the port are still being handled.
        port->deleteLater();
    }
    co_return;
}

QCoro::Task<void> SerialTransport::disconnectDevice(PrinterDevice device) {
    auto task = finishTicket(device);
    co_await task;
}
