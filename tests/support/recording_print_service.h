#pragma once

#include "pdf/pdf_printing.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Tests: records what reaches the platform's print and share service. With a dialog, it lays
// the document out for the format it proposes (A4 unless told) and keeps the bytes.
class RecordingPrintService : public pdf::PrintService {
public:
    bool dialog = true;
    std::optional<pdf::PageFormat> proposed;  // the printer's format, when it differs
    struct Printed {
        QString jobName;
        pdf::PageFormat format;
        bool usePrinterSettings;
        QByteArray bytes;
    };
    std::vector<Printed> printed;
    std::vector<std::pair<QString, QByteArray>> shared;
    std::vector<QString> opened;
    struct SharedVia {
        QString fileName;
        pdf::ShareChannel channel;
        pdf::ShareTexts texts;
        QByteArray bytes;
    };
    std::vector<SharedVia> sharedVia;

    bool hasPrintDialog() override { return dialog; }
    QCoro::Task<void> printDialog(pdf::LayoutCallback onLayout, QString jobName, pdf::PageFormat format,
                                  bool usePrinterSettings) override {
        auto building = onLayout(proposed.value_or(format));
        QByteArray bytes = co_await building;
        printed.push_back({jobName, format, usePrinterSettings, bytes});
    }
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override {
        shared.emplace_back(fileName, bytes);
        co_return;
    }
    QCoro::Task<void> shareVia(QByteArray bytes, QString fileName, pdf::ShareChannel channel, pdf::ShareTexts texts) override {
        sharedVia.push_back({fileName, channel, texts, bytes});
        co_return;
    }
    QCoro::Task<void> openFile(QString path) override {
        opened.push_back(path);
        co_return;
    }
};
