#pragma once

#include "meta/facebook_carousel_slide.h"
#include "session/boutique.h"

#include <QColor>
#include <QWidget>

#include <vector>

class CarouselPreviewDots;
class ProduitImageLoader;
class QLabel;
class QStackedWidget;

// A carousel post roughly as Facebook shows it: the page's head, the caption, the cards one at
// a time (swiped, or by the dots), and the post's actions.
class FacebookCarouselPreviewDialog : public QWidget {
    Q_OBJECT
public:
    FacebookCarouselPreviewDialog(ProduitImageLoader& images, const Boutique& shop, const QString& message,
                                  std::vector<FacebookCarouselSlide> slides, int windowHeight, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    int pageCount() const { return int(slides_.size()); }
    void setPage(int page);
    // As tall as the whole post; the overlay caps it and the dialog scrolls.
    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<FacebookCarouselSlide> slides_;
    QColor accent_;
    QWidget* content_;
    QStackedWidget* pager_;
    CarouselPreviewDots* dots_;
    QLabel* hint_;
    int page_ = 0;
    int pressX_ = -1;
};

// Opens the preview over host's window.
void showFacebookCarouselPreview(QWidget* host, ProduitImageLoader& images, const Boutique& shop, const QString& message,
                                 std::vector<FacebookCarouselSlide> slides);
