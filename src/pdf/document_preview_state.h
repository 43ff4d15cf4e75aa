#pragma once

#include "pdf/pdf_printing.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class BrowserLauncher;
}

namespace pdf {

// What the preview reaches outside itself: the save dialog, the desktop's address opener (its
// mail client for mailto:, its browser for WhatsApp), WhatsApp's click-to-chat address and the
// printer.
struct DocumentPorts {
    // The path the person chose, starting from the suggested one; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedPath)> chooseSavePath;
    platform::BrowserLauncher* browser = nullptr;
    QString whatsappClickToChatUrl;
    std::function<bool()> hasPrinter;
    // Prints finished PDF bytes through the printer dialog.
    std::function<QCoro::Task<void>(QByteArray bytes, QString jobName, PageFormat format, bool usePrinterSettings)> print;
};

// A finished document on show: printed, saved where the person chooses (the documents folder and
// the document's own name offered), or sent by e-mail or WhatsApp with its own words. Each
// action answers what to tell the person.
class DocumentPreviewState : public QObject {
    Q_OBJECT
public:
    struct Document {
        QByteArray bytes;
        QString fileName;  // ".pdf" added when missing
        ShareTexts texts;
        PageFormat format = PageFormat::a4();
        bool usePrinterSettings = false;
    };
    struct Outcome {
        enum class Kind { none, done, failed };
        Kind kind = Kind::none;
        QString message;
        QString path;  // the file written, when one was
    };

    DocumentPreviewState(Document document, DocumentPorts ports, QObject* parent = nullptr);

    const QByteArray& bytes() const { return document_.bytes; }
    QString fileName() const;
    // The file name without ".pdf": the window's title and the words' default.
    QString title() const;
    bool canPrint() const;
    QString suggestedSavePath() const;
    // The words with the title in place of empty ones.
    ShareTexts texts() const;
    QString mailtoAddress() const;
    // Empty when no click-to-chat address is configured.
    QString whatsappAddress() const;

    QCoro::Task<Outcome> print();
    QCoro::Task<Outcome> save();
    Outcome saveTo(const QString& path);
    // E-mail and WhatsApp write the document into the documents folder under a name of its own
    // (to be attached there), then open the composed message; other offers the save dialog.
    QCoro::Task<Outcome> share(ShareChannel channel);

private:
    Outcome failed(const QString& message, const QString& path = {}) const;
    Document document_;
    DocumentPorts ports_;
};

}  // namespace pdf
