#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class ProduitImageLoader;

// The shops page's painted rows (no widget per shop): a shop as a card with its logo, texts,
// chips and actions, or as a table row; both with the favourite star.
namespace BoutiqueRows {

enum class Hit { Favorite, Edit, Delete };

inline constexpr int kTableRowHeight = 64;
inline constexpr int kTableMinWidth = 1180;
// Header and row share these: name 3, phone 2, address 3, type 3, favourite 1, actions 2.
QList<int> columnShares();
QList<QRect> columns(const QRect& row);

}  // namespace BoutiqueRows

class BoutiqueRowsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Marks {
        std::function<bool(const QString& id)> favorite;
        std::function<bool(const QString& id)> selected;
    };
    // pictures: where logos stored as addresses are fetched; none shows the shop icon for them.
    BoutiqueRowsDelegate(bool table, bool canEdit, bool canDelete, Marks marks, ProduitImageLoader* pictures = nullptr,
                         QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    std::optional<BoutiqueRows::Hit> hitAt(const QRect& row, const QModelIndex& index, const QPoint& pos) const;
    QRect starRect(const QRect& row, const QModelIndex& index) const;
    // The logo as a picture, none when the text shows no image (an address, bad Base64, no image):
    // an address is the loader's to fetch.
    static QPixmap logoPicture(const QString& logo);

signals:
    void rowTapped(int row);
    void hitTapped(int row, BoutiqueRows::Hit hit);

private:
    void paintCard(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index, bool hovered) const;
    void paintRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const;
    void paintLogo(QPainter& p, const QRect& tile, const QString& logo, const QStyleOptionViewItem& option) const;
    void paintStar(QPainter& p, const QRect& square, bool favorite) const;
    QList<QRect> actionRects(const QRect& row, const QModelIndex& index) const;
    QList<BoutiqueRows::Hit> actions() const;
    const QPixmap& cachedLogo(const QString& logo) const;

    bool table_;
    bool canEdit_;
    bool canDelete_;
    Marks marks_;
    ProduitImageLoader* pictures_;
    mutable QHash<QString, QPixmap> logos_;
};
