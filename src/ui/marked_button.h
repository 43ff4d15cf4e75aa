#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

// A button with its icon before the text and, when set, a small mark after it (a message
// already sent); both kept apart from the text by the theme's small spacing, which a plain
// button's own gap of two pixels is not.
class MarkedButton : public QPushButton {
    Q_OBJECT
public:
    MarkedButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
    void setMark(const QString& glyphName, const QColor& color, int size);
    bool hasMark() const { return !mark_.isNull(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int extraWidth() const;
    QIcon mark_;
    int markSize_ = 0;
};
