#pragma once

#include <QScrollArea>

// A scroll area that asks for its content's full height, so a short form stays short and a
// long one stops at its sheet's limit and scrolls.
class FitScroll : public QScrollArea {
public:
    explicit FitScroll(int minimumHeight = 60, QWidget* parent = nullptr)
        : QScrollArea(parent), minimumHeight_(minimumHeight) {}
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return QSize(inner.width(), inner.height() + 2);
    }
    QSize minimumSizeHint() const override { return QSize(0, minimumHeight_); }

private:
    int minimumHeight_;
};
