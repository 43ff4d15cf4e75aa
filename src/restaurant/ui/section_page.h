#pragma once

#include "restaurant/floor_screen_sources.h"
#include "session/boutique.h"

#include <QList>
#include <QWidget>

class ModulePageFrame;
class Navigator;
class QGridLayout;
class QLabel;
class QLineEdit;
class ToastCenter;
class QStackedLayout;
class QToolButton;
class SectionPageState;
class SectionZone;

// The floor plan of a restaurant or bar shop: its areas as zones with their tables, edited by
// a user who may add and edit customers, with tables dragged between zones in edit mode.
class SectionPage : public QWidget {
    Q_OBJECT
public:
    SectionPage(Navigator& nav, const FloorScreenSources& sources, ToastCenter& toasts, Boutique shop, QWidget* parent = nullptr);

    SectionPageState& state() const { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    QList<SectionZone*> zones() const { return zones_; }
    QLineEdit* search() const { return search_; }
    QWidget* fabs() const { return fabs_; }

    // The sheets and dialogs, public so that a test opens them as a tap would.
    void openSectionSheet(const std::optional<Section>& existing);
    void openTableSheet(const std::optional<Section>& preset);
    void openRenameTable(const TableSection& table);
    void openTableOptions(const TableSection& table, const Section& area);
    void askDeleteTable(const TableSection& table);
    void askDeleteSection(const Section& area);
    // A drop on a zone, once the drag is over.
    void dropped(const QString& tableId, const Section& target);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    void layoutZones();
    int columns() const;

    SectionPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    QWidget* content_;
    QToolButton* modeButton_;
    QLabel* modeBadge_;
    QLabel* notice_;
    QLineEdit* search_;
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* zonesView_;
    QWidget* zonesBody_;
    QGridLayout* grid_;
    QWidget* empty_;
    QWidget* fabs_;
    QList<SectionZone*> zones_;
    int shownColumns_ = 0;
};
