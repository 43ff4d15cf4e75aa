/*
 * Shows the live camera picture in a bottom sheet and turns the first confirmed barcode into a
 * result. The source's signals drive it: frames are stored in the view and repainted, while
 * detected codes go to the handler, whose callback shows the confirmed one and passes it to
 * onCode_. open starts the source, and closing leads to stopSource, which gives it up.
 * scanBarcodeWithCamera wraps this in a task that closes the sheet with the code and waits for its
 * result.
 */
#include "catalogue/ui/camera_scan_sheet.h"

#include "catalogue/ui/zxing_camera_source.h"
#include "foundation/app_translations.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

// Paints the picture scaled to cover the panel, the guide frame and the line of text, or the
// error view when there is no camera.
class CameraView : public QWidget {
public:
    explicit CameraView(QWidget* parent) : QWidget(parent) {
        // Its rounded corners must show the scrim, never a background a style sheet above gives.
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
        Theme::setLook(this, "clear");
    }
    QImage frame;
    QString text;
    bool error = false;
    QWidget* closeButton = nullptr;
    QWidget* flashButton = nullptr;

    // Runs on each resize and after the flash label changes. The null tests matter because the
    // view can be resized before the buttons exist. In a view 400 wide, a close button of 40 lands
    // at x 344.
    void placeButtons() {
        if (closeButton) closeButton->move(width() - 16 - closeButton->width(), 16);
        if (flashButton) flashButton->move(16, 16);
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeButtons(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The panel's own corner curve, so no black edge shows between the two.
        const QRectF r = rect();
        const qreal k = 24;
        QPainterPath clip;
        // Only the two top corners are curved; the path runs straight down to the lower edge,
        // where the sheet ends.
        clip.moveTo(r.left(), r.bottom() + 1);
        clip.lineTo(r.left(), r.top() + k);
        clip.quadTo(r.left(), r.top(), r.left() + k, r.top());
        clip.lineTo(r.right() + 1 - k, r.top());
        clip.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + k);
        clip.lineTo(r.right() + 1, r.bottom() + 1);
        clip.closeSubpath();
        p.setClipPath(clip);
        p.fillRect(r, Qt::black);
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(Qt::white);
        // The message replaces the picture, the guide frame and the hint, so nothing below is
        // drawn.
        if (error) {
            p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
            return;
        }
        if (!frame.isNull()) {
            // Expanding fills the view and lets the surplus fall outside it. A 640 by 480 frame in
            // a 400 by 600 view becomes 800 by 600 and starts at x -200, so 200 pixels are cut on
            // each side.
            const QSize covered = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2),
                               covered);
            p.drawImage(target, frame);
        }
        const int side = CameraScanSheet::kFrameSide;
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        // Dividing by 2.0 keeps the half pixel when the difference is odd: a width of 401 puts the
        // frame at 80.5.
        p.drawRoundedRect(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), 20, 20);
        p.setPen(Qt::white);
        const QRect line(16, 0, width() - 32, height() - 24);
        p.drawText(line, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, text);
    }
};

CameraScanSheet::CameraScanSheet(std::unique_ptr<CameraBarcodeSource> source,
                                 std::function<void(const QString&)> onCode, QWidget* host,
                                 platform::Clock& clock, ScannerLabels labels)
    : BottomSheet(host, kHeightFactor),
      source_(std::move(source)),
      onCode_(std::move(onCode)),
      handler_(
          [this](const QString& code) {
              // view_ is assigned only in the constructor's body, after this callback is created;
              // handler_ gets its first codes through the connection made further down.
              view_->text = code;
              view_->update();
              // Called last, since onCode_ may close the sheet.
              if (onCode_) onCode_(code);
          },
          clock),
      labels_(std::move(labels)) {
    setPanelColor(Qt::black);
    // Outside its rounded corners the panel shows the scrim, whatever background a style sheet
    // of the window would give every widget.
    Theme::setLook(panel(), "clear");
    panelLayout()->setContentsMargins(0, 0, 0, 0);
    view_ = new CameraView(panel());
    view_->text = AppTranslations::tr(QStringLiteral("place_barcode_in_frame"));
    panelLayout()->addWidget(view_);

    closeButton_ = new QToolButton(view_);
    closeButton_->setText(QStringLiteral("\u2715"));
    closeButton_->setAccessibleName(labels_.cancel);
    closeButton_->setToolTip(labels_.cancel);
    closeButton_->setFixedSize(40, 40);
    Theme::setLook(closeButton_, "overlayRound");
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        // Closing then triggers the onClosed callback, whose second stopSource finds no source and
        // returns.
        stopSource();
        close();
    });
    view_->closeButton = closeButton_;

    flashButton_ = new QToolButton(view_);
    flashButton_->setCheckable(true);
    flashButton_->setFixedHeight(40);
    Theme::setLook(flashButton_, "overlayRound wide");
    // Stays hidden until open or a report from the source finds a torch.
    flashButton_->hide();
    showFlash(false);
    connect(flashButton_, &QToolButton::toggled, this, [this](bool on) {
        // The source may already have been given up while the button still exists.
        if (source_) source_->setFlash(on);
        showFlash(on);
    });
    view_->flashButton = flashButton_;

    // A null source is accepted; open then shows the error view.
    if (source_) {
        connect(source_.get(), &CameraBarcodeSource::frameReady, this, [this](const QImage& f) {
            view_->frame = f;
            view_->update();
        });
        connect(source_.get(), &CameraBarcodeSource::codesDetected, this,
                [this](const std::vector<DetectedBarcode>& codes) { handler_.handle(codes); });
        connect(source_.get(), &CameraBarcodeSource::unavailable, this, [this] { showError(); });
        connect(source_.get(), &CameraBarcodeSource::flashAvailabilityChanged, this, [this](bool available) {
            // A torch reported after the camera failed must not bring the button back over the
            // error message.
            flashButton_->setVisible(available && !unavailable_);
        });
    }
    onClosed([this](const QVariant&) { stopSource(); });
}

// The two labels can differ in length, so the width is taken anew from the size hint and the
// buttons are placed again.
void CameraScanSheet::showFlash(bool on) {
    flashButton_->setText(on ? labels_.flashOn : labels_.flashOff);
    flashButton_->setFixedWidth(flashButton_->sizeHint().width());
    view_->placeButtons();
}

void CameraScanSheet::showError() {
    unavailable_ = true;
    view_->error = true;
    view_->text = AppTranslations::tr(QStringLiteral("camera_unavailable"));
    flashButton_->hide();
    view_->update();
}

// Covers a sheet destroyed without being closed; after a close, source_ is already null and this
// does nothing.
CameraScanSheet::~CameraScanSheet() { stopSource(); }

QString CameraScanSheet::messageText() const { return view_->text; }

void CameraScanSheet::open() {
    // The sheet opens first, so a missing camera is also reported inside it.
    BottomSheet::open();
    if (!source_) {
        showError();
        return;
    }
    source_->start();
    // source_ is tested again because a signal sent during start can close the sheet and release
    // the source, or mark the camera as unavailable.
    if (source_ && source_->hasFlash() && !unavailable_) flashButton_->show();
}

void CameraScanSheet::stopSource() {
    if (!source_) return;
    // It may be emitting the very report that closes the sheet: delete it once that returns.
    source_->disconnect(this);
    // With the signals cut first, nothing the source reports while stopping reaches the sheet.
    source_->stop();
    // release leaves source_ null, which makes later calls return at once, and hands the deletion
    // to the event loop.
    source_.release()->deleteLater();
}

QCoro::Task<std::optional<QString>> scanBarcodeWithCamera(std::unique_ptr<CameraBarcodeSource> source,
                                                          QWidget* host, platform::Clock& clock,
                                                          ScannerLabels labels) {
    // Declared before the sheet is made because the callback captures this variable by reference
    // and reads it only when a code arrives. The coroutine's frame keeps it alive while the task
    // waits.
    CameraScanSheet* sheet = nullptr;
    sheet = new CameraScanSheet(
        std::move(source), [&sheet](const QString& code) { sheet->close(code); }, host, clock, std::move(labels));
    sheet->open();
    const QVariant result = co_await sheet->result();
    // Only a close that carries a code gives a text; any other result means the user left without
    // scanning.
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString().trimmed();
}

QCoro::Task<std::optional<QString>> scanBarcodeCode(platform::Clock& clock, std::optional<ScannerLabels> labels, QWidget* host) {
    co_return co_await scanBarcodeWithCamera(std::make_unique<ZxingCameraSource>(), host, clock,
                                             labels.value_or(ScannerLabels::defaults()));
}
