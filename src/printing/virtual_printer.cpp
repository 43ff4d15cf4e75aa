/*
 * Accepts raw print connections on a loopback port and turns the bytes of each one into numbered
 * files. Bytes gather in a buffer belonging to the connection until the sender disconnects; only
 * then does store() number the ticket, parse it, write its files and announce it. The sender's
 * close is thus the sole end-of-ticket mark.
 */
#include "printing/virtual_printer.h"

#include "docdb/owner_only_files.h"
#include "printing/escpos_reader.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>

VirtualPrinter::VirtualPrinter(QString folder, int dotsPerLine, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), dots_(dotsPerLine), server_(new QTcpServer(this)) {
    docdb::owner_only::makeFolder(folder_);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, hence the loop until none is left.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Each connection has its own buffer, so senders printing at once do not mix their
            // bytes; the disconnected handler frees it.
            auto* buffer = new QByteArray();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
                // Picks up what is still unread in the socket at the close, so the ticket's tail
                // is kept.
                buffer->append(socket->readAll());
                const QByteArray bytes = *buffer;
                delete buffer;
                // Deferred, because this runs inside a signal of that same socket.
                socket->deleteLater();
                store(bytes);
            });
        }
    });
}

VirtualPrinter::~VirtualPrinter() = default;

bool VirtualPrinter::listen(const QHostAddress& address, quint16 port) {
    if (!address.isLoopback()) return false;
    return server_->listen(address, port);
}

quint16 VirtualPrinter::port() const { return server_->serverPort(); }

QString VirtualPrinter::stationAddress() const {
    const QHostAddress a = server_->serverAddress();
    const QString host = a.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                                                                        : a.toString();
    return host + QLatin1Char(':') + QString::number(port());
}

void VirtualPrinter::store(const QByteArray& bytes) {
    // Numbers start at 1 for each object and are padded to four digits: 7 gives 0007, 12345 stays
    // whole. A connection that sent nothing takes a number as well.
    const int number = ++count_;
    const QString base = QDir(folder_).filePath(QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
    const QList<EscPosReader::Line> lines = EscPosReader::parse(bytes, dots_);
    // Tickets hold customers' names and amounts: owner-only, like the till's own files.
    docdb::owner_only::replaceFile(base + QStringLiteral(".bin"), bytes);
    docdb::owner_only::replaceFile(base + QStringLiteral(".txt"), EscPosReader::renderText(lines, dots_).toUtf8());
    // Drawing the picture needs a GUI application (fonts); only one has a platform name.
    if (pictures_ && !QGuiApplication::platformName().isEmpty()) {
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        // Encoded in memory first, so that the picture goes through the same owner-only write as
        // the other files.
        if (EscPosReader::renderImage(lines, dots_).save(&out, "PNG"))
            docdb::owner_only::replaceFile(base + QStringLiteral(".png"), png);
    }
    // Emitted last, once the writes have been attempted.
    emit ticketReceived(number, bytes);
}
