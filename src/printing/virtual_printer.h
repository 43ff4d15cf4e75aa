#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;

// A raw-port printer stand-in on loopback: every connection is one ticket, written to the folder
// when the sender closes as NNNN.bin (the bytes), NNNN.txt and NNNN.png (as the paper shows it).
class VirtualPrinter : public QObject {
    Q_OBJECT
public:
    VirtualPrinter(QString folder, int dotsPerLine, QObject* parent = nullptr);
    ~VirtualPrinter() override;

    // Loopback only (127.0.0.1 or ::1); port 0 takes a free one. False when it cannot listen.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    // The address a "NET" station takes to reach it.
    QString stationAddress() const;
    int ticketCount() const { return count_; }
    // The tickets' PNGs need a GUI application; without one only the bytes and text are written.
    void setWritePictures(bool on) { pictures_ = on; }

signals:
    void ticketReceived(int number, QByteArray bytes);

private:
    void store(const QByteArray& bytes);

    QString folder_;
    int dots_;
    bool pictures_ = true;
    int count_ = 0;
    QTcpServer* server_;
};
