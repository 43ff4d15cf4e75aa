#pragma once

#include "customer_display/customer_display_view.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class CustomerDisplayLive;
class ProduitImageLoader;
class QVariantAnimation;

// What the customer sees on the second screen: the shop's bar and the idle, cart or thank-you
// view of the live snapshot, drawn in the display's own palette and redrawn at each change. A
// change of view fades over 280 ms; a change within a view is drawn at once. No controls.
class CustomerDisplayPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 280;

    // images: where a logo given by its address is fetched and kept.
    CustomerDisplayPage(CustomerDisplayLive& live, ProduitImageLoader& images, QWidget* parent = nullptr);

    const CustomerDisplayView& view() const { return view_; }
    bool fading() const;
    // The logo as it is drawn: none for the initial or an empty circle.
    const QImage& logo() const { return logo_; }

signals:
    // After each redraw of a new snapshot or size (the test probe's cue).
    void shown();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void loadLogo();
    static QCoro::Task<void> fetchLogo(QPointer<CustomerDisplayPage> self, QString address);
    void paintView(QPainter& p, const CustomerDisplayView& v, const QRect& area) const;
    int paintBrandBar(QPainter& p, const CustomerDisplayView& v) const;

    CustomerDisplayLive& live_;
    ProduitImageLoader& images_;
    CustomerDisplayView view_;
    CustomerDisplayView previous_;
    QImage logo_;
    QString logoSource_;
    QVariantAnimation* fade_;
};
