// A printer for developers without one: a "NET" station pointed at the address it prints gets
// each ticket written to the folder as bytes, text and picture.
#include "printing/virtual_printer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // Tickets are drawn off screen: a machine without a display runs it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Raw-port receipt printer stand-in on loopback"));
    args.addHelpOption();
    args.addOption({QStringLiteral("folder"), QStringLiteral("Where tickets are written."), QStringLiteral("dir"),
                    QStringLiteral("virtual-printer")});
    args.addOption({QStringLiteral("port"), QStringLiteral("Loopback port (9100)."), QStringLiteral("port"),
                    QStringLiteral("9100")});
    args.addOption({QStringLiteral("paper"), QStringLiteral("58, 72 or 80 (mm)."), QStringLiteral("mm"),
                    QStringLiteral("80")});
    args.process(app);
    const QString paper = args.value(QStringLiteral("paper"));
    const int dots = paper == QLatin1String("58") ? 384 : paper == QLatin1String("72") ? 512 : 576;
    VirtualPrinter printer(args.value(QStringLiteral("folder")), dots);
    QTextStream out(stdout);
    if (!printer.listen(QHostAddress::LocalHost, quint16(args.value(QStringLiteral("port")).toUInt()))) {
        out << "cannot listen on 127.0.0.1:" << args.value(QStringLiteral("port")) << Qt::endl;
        return 1;
    }
    out << "printing to " << args.value(QStringLiteral("folder")) << "; station address " << printer.stationAddress()
        << Qt::endl;
    QObject::connect(&printer, &VirtualPrinter::ticketReceived, [&out](int n, const QByteArray& bytes) {
        out << "ticket " << n << ": " << bytes.size() << " bytes" << Qt::endl;
    });
    return app.exec();
}
