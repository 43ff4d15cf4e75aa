#pragma once

#include <QAbstractButton>

// A pill-shaped filter chip. Selected: bold brand-green label and border on a pale green
// fill with a check mark; not selected: slate label on the pale background.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    explicit Chip(const QString& text, bool selected = false, QWidget* parent = nullptr);
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_;
};
