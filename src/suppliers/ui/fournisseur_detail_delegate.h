#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// A painted row of the supplier detail tabs: texts, glyphs, tinted boxes and lines laid out
// once, then both painted and hit-tested from the same layout, so a tap lands on what is drawn.
struct FournisseurDetailPiece {
    enum class Kind { text, glyph, box, line };
    Kind kind = Kind::text;
    QRect rect;
    QString text;  // the text, or the glyph's name
    QColor color;
    QColor fill;   // a box's ground
    int size = 13;
    int weight = 500;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int radius = 0;
    // A tap on the piece: the action's name and the index of the entry it is about.
    QString action;
    int index = -1;
};

struct FournisseurDetailLayout {
    int height = 0;
    std::vector<FournisseurDetailPiece> pieces;
};

// Draws each row of a list as its layout function gives it (the row's rect and index), on a
// card when asked, and tells which action a point of a row falls on.
class FournisseurDetailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using LayoutOf = std::function<FournisseurDetailLayout(const QRect& rect, const QModelIndex& index)>;
    FournisseurDetailDelegate(LayoutOf layout, QObject* parent = nullptr);

    void setCellSize(std::optional<QSize> size) { cell_ = size; }
    // Forgets the words drawn so far (the rows changed); the view lists those drawn since in its
    // "paintedTexts" property, as they were drawn, so a check of the screen reads them.
    void clearDrawn() { drawn_.clear(); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    struct Hit {
        QString action;
        int index = -1;
    };
    std::optional<Hit> hitAt(const QRect& rect, const QModelIndex& index, const QPoint& point) const;
    FournisseurDetailLayout layout(const QRect& rect, const QModelIndex& index) const { return layout_(rect, index); }

    // The card every row is drawn on: its rect inside the row.
    static QRect cardIn(const QRect& row);

private:
    LayoutOf layout_;
    std::optional<QSize> cell_;
    mutable std::map<int, QStringList> drawn_;
};
