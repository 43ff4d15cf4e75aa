/*
 * A fixed-size widget whose size hint and painting both follow from one mark height plus the
 * padding around it.
 */
#pragma once

#include <QMargins>
#include <QWidget>

// The brand logo for app bars.
class AppBarLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppBarLogo(int height, QMargins padding = QMargins(12, 8, 12, 8), QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int height_;
    QMargins padding_;
};
