#pragma once

#include "suppliers/fournisseur_document_loader.h"
#include "ui/bottom_sheet.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class PdfPreviewView;
class QGraphicsView;
class QLabel;
class QStackedLayout;
class ToastCenter;

// One receipt of a supplier delivery, picked on this device or stored: a picture in a sheet the
// person zooms and pans, a PDF in the preview sheet with printing and sharing, anything else
// handed to the desktop's default application.
class FournisseurDocumentViewer : public BottomSheet {
    Q_OBJECT
public:
    static constexpr double kImageHeight = 0.85;
    static constexpr double kPdfHeight = 0.92;

    // Completes once the sheet is shown, the file handed on, or the failure told in the error
    // toast (the wait overlay closed). Nothing happens without a file or a link; the name
    // chooses the viewer and titles the sheet. toasts outlives the call.
    static QCoro::Task<void> show(QWidget* context, FournisseurDocumentLoader loader, ToastCenter& toasts, QString name,
                                  std::optional<PickedFile> file = std::nullopt, QString url = {});

    // The picture sheet, opened at once; a stored picture is fetched into it.
    static FournisseurDocumentViewer* openImage(QWidget* host, FournisseurDocumentLoader loader, const QString& name,
                                                const std::optional<PickedFile>& file, const QString& url);
    // The preview sheet over loaded bytes, opened at once.
    static FournisseurDocumentViewer* openPdf(QWidget* host, const QByteArray& bytes, const QString& name);

    QGraphicsView* imageView() const { return image_; }
    PdfPreviewView* pdfView() const { return pdf_; }
    // The broken-picture mark stands in for the picture.
    bool broken() const;
    bool loading() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FournisseurDocumentViewer(QWidget* host, double height, const QString& icon, const QString& name);
    void showPicture(const QImage& picture);
    void showBroken();
    void fitPicture();

    QStackedLayout* body_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* brokenMark_ = nullptr;
    QGraphicsView* image_ = nullptr;
    PdfPreviewView* pdf_ = nullptr;
    double zoom_ = 1.0;
};
