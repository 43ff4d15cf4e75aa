#pragma once

#include "errors/error.h"
#include "printing/terminal_printer.h"
#include "printing/tickets/print_feedback.h"

#include <QStringList>

// The terminal's channel as a list of calls; the call of a given position can be made to fail.
class RecordingNyxChannel : public NyxChannel {
public:
    struct Call {
        QString method;
        docdb::Map args;
    };
    QCoro::Task<std::optional<qint64>> invokeMethod(QString method, docdb::Map arguments) override {
        if (failAt >= 0 && int(calls.size()) == failAt)
            throw dorvik::Error(QStringLiteral("unavailable"), QStringLiteral("printer_connect_error"), QStringLiteral("paper out"));
        calls.append({method, arguments});
        co_return 0;
    }
    // The texts of the "printText" calls, in order.
    QStringList texts() const {
        QStringList out;
        for (const Call& c : calls)
            if (c.method == QStringLiteral("printText")) out << c.args.value(QStringLiteral("text")).toString();
        return out;
    }
    QList<Call> calls;
    int failAt = -1;
};

class RecordingSunmi : public SunmiPrinter {
public:
    QCoro::Task<void> printEscPos(QByteArray chunk) override {
        chunks.append(chunk);
        co_return;
    }
    QList<QByteArray> chunks;
};

// "wait", "close", "success: <message>", "error: <message>".
class RecordingFeedback : public PrintFeedback {
public:
    void showWait() override { events << QStringLiteral("wait"); }
    void closeWait() override { events << QStringLiteral("close"); }
    void success(const QString& message, const QString&) override { events << QStringLiteral("success: ") + message; }
    void error(const QString& message, const QString&) override { events << QStringLiteral("error: ") + message; }
    QStringList events;
};
