#include "catalogue/ui/camera_scan_sheet.h"

#include "catalogue/ui/zxing_camera_source.h"
#include "foundation/app_translations.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

// Paints the picture scaled to cover the panel, the guide frame and the line of text, or the
// error view when there is no camera.
class CameraView : public QWidget {
public:
    using QWidget::QWidget;
    QImage frame;
    QString text;
    bool error = false;
    QWidget* closeButton = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (closeButton) closeButton->move(width() - 16 - closeButton->width(), 16);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        const QRectF r = rect();
        clip.addRoundedRect(r.adjusted(0, 0, 0, 24), 24, 24);
        p.setClipPath(clip);
        p.fillRect(r, Qt::black);
        QFont font = p.font();
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::white);
        if (error) {
            p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
            return;
        }
        if (!frame.isNull()) {
            const QSize covered = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2),
                               covered);
            p.drawImage(target, frame);
        }
        const int side = CameraScanSheet::kFrameSide;
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), 20, 20);
        p.setPen(Qt::white);
        const QRect line(16, 0, width() - 32, height() - 24);
        p.drawText(line, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, text);
    }
};

CameraScanSheet::CameraScanSheet(std::unique_ptr<CameraBarcodeSource> source,
                                 std::function<void(const QString&)> onCode, QWidget* host,
                                 platform::Clock& clock)
    : BottomSheet(host, kHeightFactor),
      source_(std::move(source)),
      onCode_(std::move(onCode)),
      handler_(
          [this](const QString& code) {
              view_->text = code;
              view_->update();
              if (onCode_) onCode_(code);
          },
          clock) {
    setPanelColor(Qt::black);
    panelLayout()->setContentsMargins(0, 0, 0, 0);
    view_ = new CameraView(panel());
    view_->text = AppTranslations::tr(QStringLiteral("place_barcode_in_frame"));
    panelLayout()->addWidget(view_);

    closeButton_ = new QToolButton(view_);
    closeButton_->setText(QStringLiteral("\u2715"));
    closeButton_->setAccessibleName(AppTranslations::tr(QStringLiteral("cancel")));
    closeButton_->setFixedSize(40, 40);
    closeButton_->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: rgba(0,0,0,140); border: none;"
        " border-radius: 20px; font-size: 18px; }"));
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        stopSource();
        close();
    });
    view_->closeButton = closeButton_;

    if (source_) {
        connect(source_.get(), &CameraBarcodeSource::frameReady, this, [this](const QImage& f) {
            view_->frame = f;
            view_->update();
        });
        connect(source_.get(), &CameraBarcodeSource::codesDetected, this,
                [this](const std::vector<DetectedBarcode>& codes) { handler_.handle(codes); });
        connect(source_.get(), &CameraBarcodeSource::unavailable, this, [this] {
            unavailable_ = true;
            view_->error = true;
            view_->text = AppTranslations::tr(QStringLiteral("camera_unavailable"));
            view_->update();
        });
    }
    onClosed([this](const QVariant&) { stopSource(); });
}

CameraScanSheet::~CameraScanSheet() { stopSource(); }

QString CameraScanSheet::messageText() const { return view_->text; }

void CameraScanSheet::open() {
    BottomSheet::open();
    if (!source_) {
        unavailable_ = true;
        view_->error = true;
        view_->text = AppTranslations::tr(QStringLiteral("camera_unavailable"));
    } else {
        source_->start();
    }
}

void CameraScanSheet::stopSource() {
    if (!source_) return;
    // It may be emitting the very report that closes the sheet: delete it once that returns.
    source_->disconnect(this);
    source_->stop();
    source_.release()->deleteLater();
}

QCoro::Task<std::optional<QString>> scanBarcodeWithCamera(std::unique_ptr<CameraBarcodeSource> source,
                                                          QWidget* host, platform::Clock& clock) {
    CameraScanSheet* sheet = nullptr;
    sheet = new CameraScanSheet(
        std::move(source), [&sheet](const QString& code) { sheet->close(code); }, host, clock);
    sheet->open();
    const QVariant result = co_await sheet->result();
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

QCoro::Task<std::optional<QString>> scanBarcodeCode(QWidget* host) {
    co_return co_await scanBarcodeWithCamera(std::make_unique<ZxingCameraSource>(), host);
}
