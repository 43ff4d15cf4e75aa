#pragma once

#include <QWidget>

// The content of a sheet that fits its height: the sheet sizes to its content's hint, which
// knows nothing of wrapped texts, so the body asks for the height its layout needs at its width.
class SheetBody : public QWidget {
public:
    explicit SheetBody(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void resizeEvent(QResizeEvent* e) override;
};
