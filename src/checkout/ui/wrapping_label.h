#pragma once

#include <QLabel>

#include <array>
#include <utility>

// A word-wrapped label that keeps its height for the last widths asked. One layout pass asks
// each label of a card for its height many times over (minimum and preferred, inner and outer
// widths), and QLabel lays its text out again for every answer. A changed text, font, style,
// margin, indent, alignment, text format, wrapping or picture forgets the heights.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the heights are for.
    struct Measured {
        QString text;
        int margin = 0, indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = true;
        bool picture = false;  // a pixmap or movie shown instead of the text
        bool operator==(const Measured&) const = default;
    };
    Measured current() const {
        return {text(), margin(), indent(), alignment(), textFormat(), wordWrap(), !pixmap().isNull() || movie()};
    }
    mutable Measured measured_;
    mutable std::array<std::pair<int, int>, 16> heights_{};  // width, height; width 0 is empty
    mutable size_t next_ = 0;
};
