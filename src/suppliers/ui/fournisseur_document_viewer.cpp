/*
 * Shows a receipt in a bottom sheet or hands it to another application, as kindOf() decides from
 * its name. show() is the entry: it waits for a PDF's bytes before opening a sheet, while a
 * picture's sheet opens at once and holds a spinner if the picture must be fetched. The sheet's
 * body is a stack showing one page at a time, and broken() and loading() read their answer from
 * the page in front. Fetches run as coroutines that can outlast the widgets, which are therefore
 * held through QPointer and tested again after the wait.
 */
#include "suppliers/ui/fournisseur_document_viewer.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "pdf/pdf_printing.h"
#include "pdf/ui/pdf_preview_view.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/wait_overlay.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Each wheel event multiplies or divides the zoom by this step. Starting from the fitted picture,
// 12 events reach about 5.35 and the 13th would give 6.15, so it stops at the maximum of 6.0.
constexpr double kRecuWheelStep = 1.15;
constexpr double kRecuMaxZoom = 6.0;
constexpr int kRecuBrokenSize = 64;

QString recuT(const QString& key) { return AppTranslations::tr(key); }

// The layout callback must return a task, so this wraps bytes that are already in memory. They are
// taken by value so that the coroutine owns them.
QCoro::Task<QByteArray> recuSameBytes(QByteArray bytes) { co_return bytes; }

// Both parameters are taken by value because they must live in the coroutine while printing is
// awaited, after the caller's own copies may be gone.
QCoro::Task<void> recuPrint(QByteArray bytes, QString name) {
    // The receipt keeps its own pages: no format is offered.
    pdf::LayoutCallback onLayout = [bytes](pdf::PageFormat) { return recuSameBytes(bytes); };
    auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), std::nullopt, name);
    co_await printing;
}

// The stored picture fetched into the sheet, which may be closed meanwhile.
QCoro::Task<void> recuFetchInto(QPointer<FournisseurDocumentViewer> sheet, FournisseurDocumentLoader loader, QString url,
                                std::function<void(std::optional<QImage>)> done) {
    // Stays empty when the loader throws, gives no bytes, or gives bytes that don't decode as a
    // picture. The three cases reach done alike, as nullopt.
    std::optional<QImage> picture;
    try {
        auto loading = loader.loadBytes(std::nullopt, url);
        const std::optional<QByteArray> bytes = co_await loading;
        if (bytes) {
            QImage decoded;
            if (decoded.loadFromData(*bytes)) picture = decoded;
        }
    } catch (const std::exception& e) {
        qInfo().noquote() << "receipt picture not fetched:" << e.what();
    }
    // The test comes after the wait, since the sheet can be destroyed during it; done is then not
    // called at all.
    if (sheet) done(picture);
}
}  // namespace

// Lays out the header, the close button and an empty stack, but doesn't open the sheet.
// openImage() and openPdf() add the page and then call open().
FournisseurDocumentViewer::FournisseurDocumentViewer(QWidget* host, double height, const QString& icon, const QString& name)
    : BottomSheet(host, height, BottomSheet::Height::Exact) {
    setObjectName(QStringLiteral("fournisseurDocumentViewer"));
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(0);
    auto* top = new QWidget;
    auto* h = new QHBoxLayout(top);
    h->setContentsMargins(0, 0, 10, 0);
    h->setSpacing(0);
    h->addWidget(CheckoutUiTheme::sheetHeader(icon, name), 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("documentViewerClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(recuT(QStringLiteral("close_button")));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    h->addWidget(close, 0, Qt::AlignVCenter);
    l->addWidget(top);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("documentViewerBody"));
    body_ = new QStackedLayout(body);
    l->addWidget(body, 1);
}

// The pointer is tested first because an empty stack has a null current widget, which would equal
// a mark not yet created.
bool FournisseurDocumentViewer::broken() const { return brokenMark_ && body_->currentWidget() == brokenMark_; }
// The spinner's page stays in the stack after the fetch, so having one isn't enough: it must also
// be the page in front.
bool FournisseurDocumentViewer::loading() const { return spinner_ && body_->currentWidget() == spinner_; }

// The mark is created on first use and reused afterwards. Pages shown before it stay in the stack,
// hidden.
void FournisseurDocumentViewer::showBroken() {
    if (!brokenMark_) {
        brokenMark_ = Icons::label(QStringLiteral("broken_image"), Theme::slate, kRecuBrokenSize);
        brokenMark_->setObjectName(QStringLiteral("documentViewerBroken"));
        brokenMark_->setAlignment(Qt::AlignCenter);
        body_->addWidget(brokenMark_);
    }
    body_->setCurrentWidget(brokenMark_);
}

void FournisseurDocumentViewer::showPicture(const QImage& picture) {
    // A QGraphicsView doesn't own its scene, so the sheet is made its parent and destroys it.
    auto* scene = new QGraphicsScene(this);
    scene->addPixmap(QPixmap::fromImage(picture))->setTransformationMode(Qt::SmoothTransformation);
    image_ = new QGraphicsView(scene);
    image_->setObjectName(QStringLiteral("documentViewerPicture"));
    image_->setFrameShape(QFrame::NoFrame);
    image_->setAlignment(Qt::AlignCenter);
    image_->setDragMode(QGraphicsView::ScrollHandDrag);
    image_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    image_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Panning is done by dragging. Without scroll bars, zooming can't change the viewport's size,
    // which would set off another refit through the resize event.
    image_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    image_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resize and wheel events of a graphics view arrive at its viewport, so the filter goes there
    // and not on the view itself.
    image_->viewport()->installEventFilter(this);
    body_->addWidget(image_);
    body_->setCurrentWidget(image_);
    fitPicture();
}

// Recomputes the fit from scratch. fitInView() drops the current scale, so zoom_, which is
// relative to the fitted size, is applied again on top: at 2.0 the picture stays twice its fitted
// size whatever the new room.
void FournisseurDocumentViewer::fitPicture() {
    if (!image_) return;
    image_->resetTransform();
    image_->fitInView(image_->scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    if (zoom_ != 1.0) image_->scale(zoom_, zoom_);
}

bool FournisseurDocumentViewer::eventFilter(QObject* watched, QEvent* event) {
    if (image_ && watched == image_->viewport()) {
        // Fitted to the room it finally gets, the zoom kept.
        if (event->type() == QEvent::Resize) fitPicture();
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Bounded so that the picture never gets smaller than its fit. From 5.5, one step up
            // gives 6.325, held to 6.0; from 1.0, one step down gives about 0.87, held to 1.0.
            const double next =
                qBound(1.0, zoom_ * (wheel->angleDelta().y() > 0 ? kRecuWheelStep : 1.0 / kRecuWheelStep), kRecuMaxZoom);
            // scale() multiplies the transform already in place, so it gets the ratio between the
            // new zoom and the old: from 5.5 to 6.0 that is about 1.09.
            image_->scale(next / zoom_, next / zoom_);
            zoom_ = next;
            // Swallows the event, so the view doesn't scroll as well as zoom.
            return true;
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

FournisseurDocumentViewer* FournisseurDocumentViewer::openImage(QWidget* host, FournisseurDocumentLoader loader, const QString& name,
                                                                const std::optional<PickedFile>& file, const QString& url) {
    auto* sheet = new FournisseurDocumentViewer(host, kImageHeight, QStringLiteral("image"), name);
    // A picked file with a path wins over the link, which is then not looked at.
    if (file && !file->path.isEmpty()) {
        const QImage picture(file->path);
        if (picture.isNull()) sheet->showBroken();
        else sheet->showPicture(picture);
    } else if (url.trimmed().isEmpty()) {
        sheet->showBroken();
    } else {
        auto* spinner = new Spinner(36, 3, Theme::brand);
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("documentViewerLoading"));
        auto* centre = new QVBoxLayout(holder);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        sheet->spinner_ = holder;
        sheet->body_->addWidget(holder);
        // The spinner's page goes in front before the fetch starts, so that even a result that
        // comes at once replaces it and isn't covered by it.
        sheet->body_->setCurrentWidget(holder);
        QPointer<FournisseurDocumentViewer> guard(sheet);
        // The loader is moved into the coroutine, which keeps it for the length of the fetch. This
        // call doesn't wait: the sheet is returned while the picture may still be loading.
        runInBackground(recuFetchInto(guard, std::move(loader), url, [guard](std::optional<QImage> picture) {
                            if (!guard) return;
                            if (picture) guard->showPicture(*picture);
                            else guard->showBroken();
                        }),
                        logBackgroundFailure(QStringLiteral("receipt picture")));
    }
    sheet->open();
    return sheet;
}

FournisseurDocumentViewer* FournisseurDocumentViewer::openPdf(QWidget* host, const QByteArray& bytes, const QString& name) {
    auto* sheet = new FournisseurDocumentViewer(host, kPdfHeight, QStringLiteral("picture_as_pdf"), name);
    // Captures its own copies of the bytes and the name, and nothing of the sheet, so a print
    // under way doesn't depend on the sheet staying open.
    const auto printIt = [bytes, name] {
        runInBackground(recuPrint(bytes, name), logBackgroundFailure(QStringLiteral("receipt print")));
    };
    PdfPreviewView::Actions tools{printIt, Icons::icon(QStringLiteral("print"), Theme::slateDark, 22),
                                  Icons::icon(QStringLiteral("file_upload"), Theme::slateDark, 22), recuT(QStringLiteral("print")),
                                  recuT(QStringLiteral("share"))};
    sheet->pdf_ = new PdfPreviewView(bytes, name, tools);
    sheet->pdf_->setObjectName(QStringLiteral("documentViewerPdf"));
    sheet->body_->addWidget(sheet->pdf_);
    sheet->body_->setCurrentWidget(sheet->pdf_);
    sheet->open();
    return sheet;
}

QCoro::Task<void> FournisseurDocumentViewer::show(QWidget* context, FournisseurDocumentLoader loader, ToastCenter& toasts, QString name,
                                                  std::optional<PickedFile> file, QString url) {
    if (!file && url.isEmpty()) co_return;
    const QPointer<QWidget> asker(context);
    // Records whether the wait overlay is up, so that the handler below takes it down only if this
    // call raised it.
    bool waiting = false;
    try {
        switch (FournisseurDocumentLoader::kindOf(name)) {
        // Not awaited: the task completes with the sheet open, even if a stored picture is still
        // on its way. Its fetch failures end in the broken mark, not in a toast.
        case RecuViewKind::image: openImage(context, std::move(loader), name, file, url); break;
        case RecuViewKind::pdf: {
            WaitOverlay::setShown(true, context);
            waiting = true;
            auto loading = loader.loadBytes(file, url);
            const std::optional<QByteArray> bytes = co_await loading;
            // The overlay comes down before the result is examined, so it covers neither the error
            // toast nor the preview.
            WaitOverlay::setShown(false);
            waiting = false;
            if (!bytes) {
                MakeForm::errorMessage(toasts, recuT(QStringLiteral("document_load_failed")), recuT(QStringLiteral("error")));
                break;
            }
            // The person may have left the page during the fetch. The preview is dropped if the
            // asking widget is destroyed or no longer visible.
            if (!asker || !asker->isVisible()) break;
            openPdf(asker, *bytes, name);
            break;
        }
        case RecuViewKind::external: {
            auto opening = loader.openExternally(file, name, url);
            co_await opening;
            break;
        }
        }
    } catch (const std::exception& e) {
        if (waiting) WaitOverlay::setShown(false);
        MakeForm::errorMessage(toasts, FournisseurDocumentLoader::openErrorMessage(e), recuT(QStringLiteral("error")));
    }
}
