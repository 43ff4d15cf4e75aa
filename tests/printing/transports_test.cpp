/*
 * Runs the printer transports against local substitutes: a loopback TCP listener, a pseudo
 * terminal, a recording BLE link, a scripted USB backend and a folder tree laid out like sysfs.
 * The network and serial tests send a patterned ticket through sendAll, which cuts it into chunks
 * and then finishes the ticket, and compare what arrives at the other end. The BLE tests work on
 * the slicing and the choice of characteristic alone, while the USB tests check the order of
 * device calls and the fallback to a printer node.
 */
#include "printing/ble_link.h"
#include "printing/network_transport.h"
#include "printing/printer_errors.h"
#include "printing/printer_io.h"
#include "printing/serial_transport.h"
#include "printing/usb_transport.h"
#include "test_util.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The transport is held by reference through every suspension, so the caller must await this task
// while it is alive. If a chunk throws, finishTicket is not reached.
QCoro::Task<void> sendAll(PrinterTransport& t, PrinterDevice d, QByteArray bytes) {
    auto chunks = PrinterIo::sendEscPosInChunks(bytes, [&t, d](QByteArray c) { return t.printData(d, c); });
    co_await chunks;
    auto closing = t.finishTicket(d);
    co_await closing;
}

// Steps of 7 modulo 256 visit every byte value before repeating: 3, 10, 17 and so on, with 255 at
// index 36 followed by 6. Lost, doubled or swapped bytes therefore show in a comparison, and
// control characters are covered too.
QByteArray pattern(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(i * 7 + 3);
    return b;
}

TEST(NetworkTransportTest, AddressesReadWithTheirDefaultPort) {
    struct Case {
        const char* address;
        const char* host;
        int port;  // 0: refused
    };
    // Without a port, 9100 is used. The brackets separate an IPv6 address from its port and are
    // dropped from the host. An empty host, port 0, a port above 65535 and a port that is not a
    // number are all refused.
    for (const Case& c : std::vector<Case>{{"192.168.1.50", "192.168.1.50", 9100},
                                           {"printer.local:9101", "printer.local", 9101},
                                           {"[::1]:9100", "::1", 9100},
                                           {"[::1]", "::1", 9100},
                                           {":9100", "", 0},
                                           {"host:0", "", 0},
                                           {"host:99999", "", 0},
                                           {"host:abc", "", 0}}) {
        SCOPED_TRACE(c.address);
        const auto e = NetworkTransport::parseAddress(QString::fromLatin1(c.address));
        if (c.port == 0) {
            EXPECT_FALSE(e);
        } else {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->host, QString::fromLatin1(c.host));
            EXPECT_EQ(e->port, c.port);
        }
    }
}

TEST(NetworkTransportTest, ATicketReachesALoopbackListenerWholeAndInOrder) {
    QTcpServer server;
    // Port 0 lets the system pick a free one, so parallel runs do not collide.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    bool closed = false;
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        ++connections;
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] { received += s->readAll(); });
        QObject::connect(s, &QTcpSocket::disconnected, [&, s] {
            // Takes what is still buffered before the flag is raised, because the test compares
            // the bytes as soon as it sees the flag.
            received += s->readAll();
            closed = true;
            s->deleteLater();
        });
    });
    NetworkTransport net;
    const PrinterDevice d{QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), QStringLiteral("net"), ConnectionType::NET, {}, {}};
    const QByteArray bytes = pattern(1300);
    await(sendAll(net, d, bytes));
    // The listener gets its data through the event loop, so the sender can be done before
    // everything has been received.
    EXPECT_TRUE(waitUntil([&] { return closed; }, "the connection closed"));
    EXPECT_EQ(connections, 1);  // one connection for the whole ticket
    EXPECT_EQ(received, bytes);
}

TEST(NetworkTransportTest, AClosedPortFailsTheTicket) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    // Having just been assigned and released, the port is very likely to have no listener, so the
    // connection is refused.
    probe.close();
    NetworkTransport net;
    const PrinterDevice d{QStringLiteral("127.0.0.1:%1").arg(port), {}, ConnectionType::NET, {}, {}};
    EXPECT_THROW(await(net.printData(d, "x")), dorvik::Error);
    // Finishing after a failed chunk must complete without throwing, since no connection was made.
    await(net.finishTicket(d));
}

TEST(SerialTransportTest, BytesGoThroughAPseudoTerminal) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Raw mode stops the terminal from altering the stream. The second byte of the pattern is 10,
    // a line feed, which output processing could otherwise expand to carriage return and line
    // feed.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    SerialTransport serial;
    // The speed follows the device path after an "@".
    const PrinterDevice d{QString::fromLatin1(name) + QStringLiteral("@19200"), {}, ConnectionType::SERIAL, {}, {}};
    const QByteArray bytes = pattern(1300);
    await(sendAll(serial, d, bytes));
    // A blocking read would hang once the buffer is empty. Non-blocking, it returns -1, the inner
    // loop ends and waitUntil can try again.
    fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray got;
    char buf[4096];
    EXPECT_TRUE(waitUntil([&] {
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) got.append(buf, n);
        return got.size() >= bytes.size();
    }, "the bytes at the serial line's other end"));
    // The test's own slave descriptor stays open until the bytes have been read, so the transport
    // closing its side is not seen as a hang-up by the master.
    close(slave);
    close(master);
    EXPECT_EQ(got, bytes);
    ASSERT_TRUE(SerialTransport::parseAddress(QStringLiteral("/dev/ttyS0")));
    // Without "@" the speed is 9600, and a speed that is not a number refuses the whole address.
    EXPECT_EQ(SerialTransport::parseAddress(QStringLiteral("/dev/ttyS0"))->baud, 9600);
    EXPECT_FALSE(SerialTransport::parseAddress(QStringLiteral("/dev/ttyS0@fast")));
}

// Stays connected and keeps each write as a separate entry, so the tests can see where a chunk was
// cut.
class FakeLink : public BleLink {
public:
    explicit FakeLink(int mtu) : mtu_(mtu) {}
    int mtu() const override { return mtu_; }
    bool connected() const override { return true; }
    QCoro::Task<void> write(QByteArray part) override {
        writes.append(part);
        co_return;
    }
    QList<QByteArray> writes;

private:
    int mtu_;
};

// An ATT write spends three bytes on its opcode and handle, which leaves 20 of an MTU of 23 and
// 182 of 185.
TEST(BleTransportTest, ChunksAreSlicedToTheMtuLessThree) {
    FakeLink link(23);
    const QByteArray chunk = pattern(512);
    await(BleWriting::writeChunk(link, chunk));
    ASSERT_EQ(link.writes.size(), 26);  // 25 x 20 + 12
    EXPECT_EQ(link.writes.first().size(), 20);
    EXPECT_EQ(link.writes.last().size(), 12);
    // The sizes alone would not reveal slices sent in the wrong order, so they are joined and
    // compared with the chunk.
    QByteArray joined;
    for (const QByteArray& w : link.writes) joined += w;
    EXPECT_EQ(joined, chunk);
    FakeLink big(185);
    await(BleWriting::writeChunk(big, chunk));
    EXPECT_EQ(big.writes.first().size(), 182);
}

TEST(BleTransportTest, ThePrinterCharacteristicIsPreferred) {
    using C = BleWriting::Candidate;
    const QBluetoothUuid other(quint16(0xFFE0));
    const QBluetoothUuid otherChar(quint16(0xFFE1));
    // The result is an index into the list. A candidate with neither flag set cannot be chosen, so
    // here there is none.
    EXPECT_FALSE(BleWriting::choose({C{other, otherChar, false, false}}));
    // The printer service wins over an earlier candidate from another service.
    EXPECT_EQ(BleWriting::choose({C{other, otherChar, true, false}, C{BleWriting::printerService, otherChar, true, false}}), 1);
    // The known characteristic beats the first entry, and between the two equal ones the last flag
    // decides, giving index 2.
    EXPECT_EQ(BleWriting::choose({C{BleWriting::printerService, otherChar, true, false},
                                  C{BleWriting::printerService, BleWriting::printerCharacteristic, true, false},
                                  C{BleWriting::printerService, BleWriting::printerCharacteristic, true, true}}),
              2);
    // The last flag also decides when neither the service nor the characteristic is known.
    EXPECT_EQ(BleWriting::choose({C{other, otherChar, true, false}, C{other, otherChar, false, true}}), 1);
}

class FakeUsbHandle : public UsbPrinterHandle {
public:
    // timeoutAt counts writes from 1, and the counter is raised before the comparison, so 0 never
    // times out. The log belongs to the backend, which must outlive the handle.
    explicit FakeUsbHandle(QStringList* log, int timeoutAt) : log_(log), timeoutAt_(timeoutAt) {}
    bool claim() override {
        log_->append(QStringLiteral("claim"));
        return true;
    }
    // The attempt is logged before the outcome is decided, so a timed-out write appears in the log
    // too. The -2 is what the transport reports as timedOut.
    int bulkOut(const QByteArray& data, int timeoutMs) override {
        log_->append(QStringLiteral("bulk %1 %2").arg(data.size()).arg(timeoutMs));
        if (++writes_ == timeoutAt_) return -2;
        return int(std::min<qsizetype>(data.size(), 64));  // a printer takes 64 bytes a transfer
    }
    void release() override { log_->append(QStringLiteral("release")); }

private:
    QStringList* log_;
    int timeoutAt_;
    int writes_ = 0;
};

class FakeUsbBackend : public UsbBackend {
public:
    QList<Device> printers() override { return {{0x0416, 0x5011, QStringLiteral("POS-80")}}; }
    // Each opening makes a new handle with its own write count, so timeoutAt applies afresh to
    // every one. The null result plays a device that is listed but cannot be opened.
    std::unique_ptr<UsbPrinterHandle> open(quint16 v, quint16 p) override {
        log.append(QStringLiteral("open %1:%2").arg(UsbAddress::hexId(v), UsbAddress::hexId(p)));
        if (!openable) return nullptr;
        return std::make_unique<FakeUsbHandle>(&log, timeoutAt);
    }
    QStringList log;
    bool openable = true;
    int timeoutAt = 0;
};

TEST(UsbTransportTest, AChunkClaimsWritesInBulkAndReleases) {
    auto backend = std::make_shared<FakeUsbBackend>();
    UsbTransport usb(backend);
    QList<PrinterDevice> found;
    QObject::connect(&usb, &PrinterTransport::devicesFound, [&](ConnectionType, QList<PrinterDevice> d) { found = d; });
    await(usb.discover(ConnectionType::USB));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].address, QStringLiteral("0416:5011"));
    EXPECT_EQ(found[0].name, QStringLiteral("POS-80"));

    await(usb.printData(found[0], QByteArray(100, 'x')));
    // Offered 100 bytes, the printer takes 64, so the remaining 36 go in a second transfer. The
    // log also fixes the order: claim before writing, release after the last byte.
    EXPECT_EQ(backend->log, (QStringList{"open 0416:5011", "claim", "bulk 100 5000", "bulk 36 5000", "release"}));

    backend->log.clear();
    backend->timeoutAt = 1;
    // EXPECT_THROW checks only the type, and the error code matters here too, hence the explicit
    // catch.
    try {
        await(usb.printData(found[0], QByteArray(10, 'x')));
        ADD_FAILURE() << "a timed-out transfer must fail the chunk";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.code(), PrinterErrors::timedOut);
    }
    // The interface has to be given up on the failing path as well, or it would stay claimed for
    // the next chunk.
    EXPECT_EQ(backend->log.last(), QStringLiteral("release"));
}

TEST(UsbTransportTest, WithoutRightsOnTheDeviceTheBytesGoToUsblp) {
    QTemporaryDir root;
    // sysfs: /class/usbmisc/lp0/device -> the printer interface inside the USB device folder.
    const QString usbDevice = root.filePath(QStringLiteral("devices/usb1/1-1"));
    QDir().mkpath(usbDevice + QStringLiteral("/1-1:1.0"));
    QFile(usbDevice + QStringLiteral("/idVendor")).open(QIODevice::WriteOnly) && true;
    // The values end in a line feed, as sysfs attributes do, so the match has to ignore it.
    for (auto [file, value] : {std::pair{"idVendor", "0416\n"}, std::pair{"idProduct", "5011\n"}}) {
        QFile f(usbDevice + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value);
    }
    QDir().mkpath(root.filePath(QStringLiteral("class/usbmisc/lp0")));
    // The link leads to the interface folder, while the vendor and product ids lie one level
    // higher, in its parent.
    ASSERT_TRUE(QFile::link(usbDevice + QStringLiteral("/1-1:1.0"), root.filePath(QStringLiteral("class/usbmisc/lp0/device"))));
    QDir().mkpath(root.filePath(QStringLiteral("dev")));
    // An ordinary file plays the printer node, so what was written can be read back.
    QFile node(root.filePath(QStringLiteral("dev/lp0")));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();

    auto backend = std::make_shared<FakeUsbBackend>();
    // The backend now returns no handle, which pushes the transport to the node found through the
    // folder tree.
    backend->openable = false;
    UsbTransport usb(backend, {root.path(), root.filePath(QStringLiteral("dev"))});
    const PrinterDevice d{QStringLiteral("0416:5011"), {}, ConnectionType::USB, QStringLiteral("0416"), QStringLiteral("5011")};
    await(usb.printData(d, "ticket"));
    ASSERT_TRUE(node.open(QIODevice::ReadOnly));
    EXPECT_EQ(node.readAll(), QByteArray("ticket"));
    // No node carries these ids, so the chunk must fail instead of going to the only printer
    // present.
    const PrinterDevice absent{QStringLiteral("04b8:0202"), {}, ConnectionType::USB, QStringLiteral("04b8"), QStringLiteral("0202")};
    EXPECT_THROW(await(usb.printData(absent, "x")), dorvik::Error);
}

}  // namespace
