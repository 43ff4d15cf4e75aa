#pragma once

#include "catalogue/produit_image_loader.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class Spinner;

// A product's picture in a white box with corners of 10 that never shows a broken picture:
// while the picture loads, a grey box with a ring (showing the share received when the size is
// known); when it cannot be had, or the address is not valid, the grey placeholder with a
// picture icon.
class ProduitImageBox : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Picture, Placeholder };

    // fit: Qt::KeepAspectRatioByExpanding covers the box, Qt::KeepAspectRatio shows it whole.
    // Without a width the box takes the width it is given.
    ProduitImageBox(ProduitImageLoader& loader, Qt::AspectRatioMode fit, std::optional<QString> url,
                    std::optional<int> height = std::nullopt, std::optional<int> width = std::nullopt, QWidget* parent = nullptr);

    State state() const { return state_; }
    // The address asked of the loader (trimmed), empty when none was.
    const QString& requestedUrl() const { return requested_; }
    std::optional<double> loadedShare() const { return share_; }
    int indicatorSize() const { return indicatorSize_; }
    double iconSize() const { return iconSize_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    static QCoro::Task<void> fetch(QPointer<ProduitImageBox> self, ProduitImageLoader* loader, QString url);
    void showPicture(const QByteArray& bytes);
    void showPlaceholder();
    void paintIcon(QPainter& p, const QRectF& box) const;

    Qt::AspectRatioMode fit_;
    std::optional<int> height_, width_;
    State state_ = State::Placeholder;
    QString requested_;
    std::optional<double> share_;
    int indicatorSize_;
    double iconSize_;
    QImage picture_;
    Spinner* spinner_ = nullptr;
};

// The picture box for a product's "image" address.
ProduitImageBox* createImageContainer(ProduitImageLoader& loader, Qt::AspectRatioMode fit, const std::optional<QString>& url,
                                      std::optional<int> height = std::nullopt, std::optional<int> width = std::nullopt,
                                      QWidget* parent = nullptr);
