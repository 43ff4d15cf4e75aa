/*
 * Displays a PDF held in memory as a scrolling column of pages fitted to the width, under a bar of
 * tool buttons. The bytes feed a buffer, the buffer feeds the document and the document feeds the
 * view, so the destructor takes this chain apart from the view backwards. The buttons are either
 * the owner's own tools or a default pair for sharing and printing.
 */
#include "pdf/ui/pdf_preview_view.h"

#include "pdf/pdf_printing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Starts a task nobody waits for. Its exceptions end in the log under the given label, since there
// is no caller left to catch them.
void runDetached(QCoro::Task<void> task, const char* what) {
    auto run = [](QCoro::Task<void> t, QString label) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            qWarning().noquote() << label << e.what();
        }
    };
    QCoro::connect(run(std::move(task), QString::fromLatin1(what)), qApp, [] {});
}
}  // namespace

PdfPreviewView::PdfPreviewView(QByteArray bytes, QString fileName, Actions actions, QWidget* parent)
    : QWidget(parent), bytes_(std::move(bytes)), fileName_(std::move(fileName)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("pdfPreview"));
    // The buffer reads bytes_ in place and does not own it, so the array must not change while the
    // document is open.
    buffer_ = new QBuffer(&bytes_, this);
    buffer_->open(QIODevice::ReadOnly);
    document_ = new QPdfDocument(this);
    document_->load(buffer_);
    view_ = new QPdfView(this);
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setFrameShape(QFrame::NoFrame);
    // The pages stand out on the light slate of the view kit's borders.
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Dark, QColor(0xE2, 0xE8, 0xF0));
    pal.setColor(QPalette::Window, QColor(0xE2, 0xE8, 0xF0));
    view_->setPalette(pal);
    view_->viewport()->setPalette(pal);

    auto* tools = new QWidget(this);
    auto* tl = new QHBoxLayout(tools);
    tl->setContentsMargins(6, 4, 6, 4);
    tl->addStretch();
    const auto tool = [&](const Tool& t) {
        auto* b = new QToolButton(tools);
        b->setObjectName(t.name);
        b->setIcon(t.icon);
        b->setIconSize(QSize(22, 22));
        b->setToolTip(t.tip);
        b->setAccessibleName(t.tip);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setEnabled(t.enabled);
        connect(b, &QToolButton::clicked, this, t.run);
        tl->addWidget(b);
    };
    // Given tools replace the default buttons altogether; onPrint is then reached only through
    // print().
    if (!actions_.tools.empty()) {
        for (const Tool& t : actions_.tools) tool(t);
    } else {
        tool({QStringLiteral("previewShare"), actions_.shareIcon, actions_.shareTip, [this] { share(); }});
        // The print button appears only if the owner supplied an action for it.
        if (actions_.onPrint) tool({QStringLiteral("previewPrint"), actions_.printIcon, actions_.printTip, [this] { print(); }});
    }

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(tools);
    l->addWidget(view_, 1);
}

PdfPreviewView::~PdfPreviewView() {
    // The viewer renders pages on a thread of its own: it lets go of the document before the
    // document closes, never the other way round.
    view_->setDocument(nullptr);
    // Deleted by hand rather than left to the parent, so that the view is gone before the document
    // closes.
    delete view_;
    // The buffer and the document are children, deleted by the base class after bytes_ has already
    // been destroyed; closing now ends the reading while the bytes still exist.
    document_->close();
}

int PdfPreviewView::pageCount() const { return document_->pageCount(); }

void PdfPreviewView::print() {
    if (actions_.onPrint) actions_.onPrint();
}

void PdfPreviewView::share() { runDetached(DorvikPrinting::sharePdf(bytes_, fileName_), "preview share"); }
