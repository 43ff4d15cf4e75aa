#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class ProduitImageLoader;

// A receipt photo cropped to fill an 88 × 88 square with rounded corners, loaded through the
// picture loader (its caches, and the storage's own addresses from the storage); a
// broken-image icon when it cannot be had. A tap opens the viewer.
class ReceiptThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 88;
    enum class State { loading, picture, broken };
    ReceiptThumb(QString url, ProduitImageLoader& loader, QWidget* parent = nullptr);
    State state() const { return state_; }
    const QString& url() const { return url_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    static QCoro::Task<void> fetch(QPointer<ReceiptThumb> self, ProduitImageLoader* loader, QString url);
    QString url_;
    ProduitImageLoader& loader_;
    State state_ = State::loading;
    QImage picture_;
};
