#pragma once

#include "pdf/document_preview_state.h"

#include <QDialog>

#include <functional>

class PdfPreviewView;

namespace pdf {

// The window a document opens in: its pages, and print, save, e-mail and WhatsApp above them.
class DocumentPreviewDialog : public QDialog {
    Q_OBJECT
public:
    struct Look {
        QIcon print, save, email, whatsapp, close;
    };
    using Tell = std::function<void(const DocumentPreviewState::Outcome&)>;
    DocumentPreviewDialog(DocumentPreviewState* state, Look look, Tell tell, QWidget* parent = nullptr);
    DocumentPreviewState& state() const { return *state_; }
    PdfPreviewView* preview() const { return preview_; }

private:
    void run(QCoro::Task<DocumentPreviewState::Outcome> action);
    DocumentPreviewState* state_;
    Tell tell_;
    PdfPreviewView* preview_;
};

}  // namespace pdf
