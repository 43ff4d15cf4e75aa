#pragma once

#include <QColor>
#include <QWidget>

// A tinted rounded surface with a border of its colour (none at 0), drawn rather than styled:
// the new-operation choices, a picked receipt's row.
class TintedSurface : public QWidget {
public:
    TintedSurface(const QColor& color, double fill, double border, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    double fill_, border_;
    int radius_;
};
