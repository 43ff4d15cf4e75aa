/*
 * Tests the virtual printer from three sides: the ESC/POS reader on bytes in memory, the printer
 * object reached through the real network transport, and the built tool run as its own process.
 * The reader tests parse bytes into lines, then render those lines as text or as a picture 384
 * dots wide. One hand-made ticket feeds both the reader and the two socket tests, so changing its
 * bytes means changing the expected text and picture height too. The socket tests wait on a
 * condition before looking at files, because sender and printer do not finish together.
 */
#include "fake_printer_transport.h"
#include "printing/escpos_reader.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/printer_io.h"
#include "printing/virtual_printer.h"
#include "support/file_modes.h"
#include "test_util.h"
#include "test_world.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes ints so that 0xff and 'a' can share one list; a list of char would reject 0xff as
// narrowing where char is signed. Zero bytes are kept, which appending a C string literal could
// not do.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// A double-size bold title, a two-column row, a rule, a 16 x 3 raster and a cut, on 58 mm.
QByteArray handMadeTicket() {
    QByteArray b = bytesOf({0x1b, '@'});
    // ESC a 1 centres, ESC E 1 turns bold on and GS ! 0x11 doubles width and height. These modes
    // last until changed, so the next statement switches all three back before the plain row.
    b += bytesOf({0x1b, 'a', 1, 0x1b, 'E', 1, 0x1d, '!', 0x11}) + "TITRE\n";
    b += bytesOf({0x1b, 'E', 0, 0x1d, '!', 0, 0x1b, 'a', 0});
    // 26 padded columns plus the 6 of "10 000" fill exactly 32 columns, which at 12 dots each make
    // the 384 dots of the paper.
    b += QByteArray("Riz x 2").leftJustified(26, ' ') + "10 000\n";
    b += QByteArray(32, '-') + "\n";
    b += bytesOf({0x1b, 'a', 1});
    // The raster header gives the width in bytes and the height in dots, low byte first: 2 bytes
    // are 16 dots, 3 rows follow, so the data must be 2 x 3 = 6 bytes long.
    b += bytesOf({0x1d, 'v', '0', 0, 2, 0, 3, 0, 0xff, 0x00, 0x0f, 0xf0, 0xaa, 0x55});
    b += bytesOf({0x1b, 'd', 5, 0x1d, 'V', 0});
    return b;
}

// The indents come from centring in 32 columns: TITRE at double width takes 10, leaving (32 - 10)
// / 2 = 11 spaces, and the 12 characters of the image mark leave 10.
const char* expectedText =
    "           TITRE\n"
    "Riz x 2                   10 000\n"
    "--------------------------------\n"
    "          [image 16x3]\n"
    "\n\n\n\n\n"
    "[cut]\n";

TEST(VirtualPrinterTest, AHandMadeStreamReadsAsThePaperShowsIt) {
    const QByteArray bytes = handMadeTicket();
    const QList<EscPosReader::Line> lines = EscPosReader::parse(bytes, 384);
    EXPECT_EQ(EscPosReader::renderText(lines, 384), QString::fromLatin1(expectedText));
    ASSERT_GE(lines.size(), 1);
    ASSERT_EQ(lines[0].segments.size(), 1);
    EXPECT_TRUE(lines[0].segments[0].bold);
    EXPECT_EQ(lines[0].segments[0].width, 2);
    EXPECT_EQ(lines[0].segments[0].height, 2);
    EXPECT_EQ(lines[3].raster.pixelIndex(0, 0), 1);   // 0xff: black
    EXPECT_EQ(lines[3].raster.pixelIndex(8, 0), 0);   // 0x00: white
    EXPECT_EQ(lines[3].raster.pixelIndex(15, 2), 1);  // 0x55: last bit set

    const QImage img = EscPosReader::renderImage(lines, 384);
    EXPECT_EQ(img.width(), 384);
    // In order: the double-height title (48), the row, the rule, the 3 raster rows, five fed lines
    // of 24, and 24 more for the cut.
    EXPECT_EQ(img.height(), 48 + 24 + 24 + 3 + 5 * 24 + 24);
    int dark = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 384; ++x) dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);  // the title is drawn
    img.save(renders::renderDir("printing") + QStringLiteral("/virtual_printer_hand_made.png"));
}

TEST(VirtualPrinterTest, OtherBytesShowAsHex) {
    // Only the two command bytes are grouped in one mark; the argument 0x03 gets its own, and
    // plain text resumes at B.
    const QList<EscPosReader::Line> lines = EscPosReader::parse(QByteArray("A") + bytesOf({0x1b, 'R', 0x03}) + "B\n", 384);
    EXPECT_EQ(EscPosReader::renderText(lines, 384), QStringLiteral("A<1b 52><03>B\n"));
    // A table the reader does not know is shown, not taken.
    const QList<EscPosReader::Line> unknown = EscPosReader::parse(bytesOf({0x1b, 't', 0x05}) + "N\xb0\n", 384);
    EXPECT_EQ(EscPosReader::renderText(unknown, 384), QStringLiteral("<1b 74><05>N░\n"));
}

// Text bytes read in the table the stream last selected; ESC @ goes back to the printer's PC437.
TEST(VirtualPrinterTest, TextsAreReadInTheSelectedCodePage) {
    // The same byte changes meaning with the table: 0xe8 reads as Φ at first and again after the
    // last ESC @, but as è under table 16. There 0x81 has no character, hence U+FFFD.
    const QByteArray bytes = bytesOf({0x1b, '@'}) + "N\xb0 tr\xe8s\n" + bytesOf({0x1b, 't', 19}) + "N\xf8 tr\x8as \xd5\n" +
                             bytesOf({0x1b, 't', 16}) + "N\xb0 tr\xe8s \x80 \x81\n" + bytesOf({0x1b, '@'}) + "tr\xe8s\n";
    EXPECT_EQ(EscPosReader::renderText(EscPosReader::parse(bytes, 384), 384),
              QStringLiteral("N░ trΦs\nN° très €\nN° très € \uFFFD\ntrΦs\n"));
}

// A "NET" station pointed at the virtual printer: each ticket lands in its folder, for the
// machine's own user only whatever the umask.
TEST(VirtualPrinterTest, ANetworkStationPrintsIntoTheFolder) {
    TestWorld world;
    const PrinterDevices printers;  // the real transports
    QTemporaryDir root;
    const QDir dir(root.filePath(QStringLiteral("tickets")));
    // Under 022 new folders and files would normally come out as 0755 and 0644, so the 0700 and
    // 0600 checked below can only come from the printer's own doing.
    const ScopedUmask desktopUmask(022);
    VirtualPrinter printer(dir.path(), 384);
    ASSERT_TRUE(printer.listen());
    EXPECT_FALSE(VirtualPrinter(root.path(), 384).listen(QHostAddress::Any));  // loopback only
    PrinterStation s;
    s.id = QStringLiteral("v");
    s.name = QStringLiteral("Virtual");
    s.address = printer.stationAddress();
    s.connectionType = ConnectionType::NET;
    PrinterConfigStore(TestWorld::kv()).saveStation(s);
    // The stream now holds four cuts, yet one ticket is expected: a cut does not split what
    // arrives over one connection.
    const QByteArray bytes = handMadeTicket().repeated(4);  // several chunks
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), bytes)), PrintOutcome::sent);
    // The sent outcome speaks for the sender only; the files are looked at once the printer has
    // counted the ticket.
    ASSERT_TRUE(waitUntil([&] { return printer.ticketCount() > 0; }, "the ticket printed"));
    ASSERT_EQ(printer.ticketCount(), 1);
    QFile bin(dir.filePath(QStringLiteral("0001.bin")));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    EXPECT_EQ(bin.readAll(), bytes);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("0001.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("0001.png"))));
    EXPECT_EQ(fileModeOf(dir.path()), 0700);
    for (const char* file : {"0001.bin", "0001.txt", "0001.png"}) EXPECT_EQ(fileModeOf(dir.filePath(file)), 0600) << file;
}

// The tool as a developer starts it on a machine without a display: it listens, prints the
// station's address and writes each ticket, picture included.
TEST(VirtualPrinterTest, TheToolRunsWithoutADisplay) {
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the real number
    // has to be read from the tool's output.
    tool.start(QStringLiteral(DORVIK_VIRTUAL_PRINTER_EXE), {QStringLiteral("--folder"), root.path(), QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray said;
    const QRegularExpression address(QStringLiteral("station address (127\\.0\\.0\\.1):(\\d+)"));
    QRegularExpressionMatch m;
    // Output may arrive in pieces, so the whole text so far is matched again each time. A tool
    // that has stopped ends the wait at once, and the assertion after it shows what it said.
    EXPECT_TRUE(waitUntil([&] {
        said += tool.readAll();
        return (m = address.match(QString::fromUtf8(said))).hasMatch() || tool.state() == QProcess::NotRunning;
    }, "the station's address"));
    ASSERT_TRUE(m.hasMatch()) << said.toStdString();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m.captured(2).toUInt()));
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write(handMadeTicket());
    socket.waitForBytesWritten(3000);
    socket.disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] {
        said += tool.readAll();
        return said.contains("ticket 1") || tool.state() == QProcess::NotRunning;
    }, "the ticket told"));
    EXPECT_TRUE(said.contains("ticket 1")) << said.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("0001.png"))));
    // Waiting after the kill lets the process end before its QProcess and the temporary folder are
    // destroyed.
    tool.kill();
    tool.waitForFinished(3000);
}

}  // namespace
