#pragma once

#include "restaurant/table_section.h"
#include "session/section.h"

#include <QList>
#include <QWidget>

#include <functional>

class SectionPageState;
class QGridLayout;

// One table as an 80 × 80 tile: its glyph and name, an amber border and badge when booked
// near now. In view mode a tap opens its options; in edit mode it is dragged instead.
class SectionTableTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 80;
    static inline const char* kMime = "application/x-dorvik-table-id";

    SectionTableTile(const SectionPageState& state, TableSection table, bool reserved, QWidget* parent = nullptr);
    const TableSection& table() const { return table_; }
    bool reserved() const { return reserved_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    const SectionPageState& state_;
    TableSection table_;
    bool reserved_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;  // its place shows a grey outline while its image travels
};

// One area as a zone: its header with the count and, given the right, its menu; its tiles or
// the "Aucune table" box. In edit mode it takes a dropped table of another area.
class SectionZone : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const Section&)> edit, addTables, remove;
        std::function<void(const TableSection&, const Section&)> tableTapped;
        std::function<void(const QString& tableId, const Section& target)> dropped;
    };
    static constexpr int kMinHeight = 200;

    SectionZone(const SectionPageState& state, Section area, Actions actions, QWidget* parent = nullptr);
    const Section& area() const { return area_; }
    QList<SectionTableTile*> tiles() const { return tiles_; }
    bool highlighted() const { return highlighted_; }
    // Whether a drag carrying that mime data may land here now.
    bool accepts(const class QMimeData* mime) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void setHighlighted(bool on);

    const SectionPageState& state_;
    Section area_;
    Actions actions_;
    QList<SectionTableTile*> tiles_;
    bool highlighted_ = false;
};
