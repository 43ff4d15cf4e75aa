#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// Painted surfaces shared by the kit: cards with soft shadows, gradients, spinners.
namespace Paint {
// A soft drop shadow under a rounded rectangle (a blur drawn as stacked translucent rings).
void shadow(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal offsetY, qreal blur);
// The brand gradient from top left to bottom right.
void brandGradient(QPainter& p, const QRectF& rect, qreal radius, const QColor& from, const QColor& to);
}  // namespace Paint

// The card look: white, corners of 14, a 1 px border, a soft shadow. The shadow is drawn
// inside the widget's margins, so the card's content sits in contentsRect().
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    void setBorderColor(const QColor& c);
    void setShadow(const QColor& color, qreal offsetY, qreal blur);
    void setRadius(qreal r);
    void setFill(const QColor& c);
    void setTappable(bool on);
    // Space kept around the card for its shadow.
    static QMargins shadowMargins() { return QMargins(6, 4, 6, 10); }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor border_;
    QColor fill_ = Qt::white;
    QColor shadowColor_;
    qreal shadowY_ = 4, shadowBlur_ = 16, radius_ = 14;
    bool tappable_ = false;
    bool pressed_ = false;
};

// A label on a rounded fill of its own colour: an icon's tinted square, a count's pill, an
// alert's stripe. The fill is painted, so a record's colour needs no style sheet.
class TintLabel : public QLabel {
    Q_OBJECT
public:
    TintLabel(const QColor& fill, qreal radius, QWidget* parent = nullptr);
    QColor fill() const { return fill_; }
    void setFill(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    qreal radius_;
};

// An indeterminate circular spinner.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 20, qreal stroke = 2, const QColor& color = Qt::white, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(size_, size_); }
    void setColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int size_;
    qreal stroke_;
    QColor color_;
    qreal angle_ = 0;
    QVariantAnimation* anim_;
};
