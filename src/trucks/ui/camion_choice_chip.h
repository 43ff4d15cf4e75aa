#pragma once

#include <QAbstractButton>
#include <QColor>

// A pill of a choice among several in a colour of its own (a status, an operation's kind):
// chosen, tinted with the colour, its border and semi-bold label in it; else white with a light
// grey border.
class CamionChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    CamionChoiceChip(const QString& text, const QColor& accent, double tint, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    void setSelected(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor accent_;
    double tint_;
    bool selected_;
};
