#pragma once

#include "hr/ui/hr_ui_sources.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class Boutique;
class ModulePageFrame;
class Navigator;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QueryListModel;
struct ListStateTexts;

// The frame the HR list pages share: the module page with its title and the shop, the
// cards-or-table toggle in its bar (hidden on a phone), the new button floating above the
// bottom bar, and the host the page builds its list into again as the window or layout changes.
class RhListPage : public QWidget {
    Q_OBJECT
public:
    ~RhListPage() override;
    // What the page shows now.
    bool tableShown() const { return builtTable_; }

protected:
    RhListPage(HrUiSources sources, Navigator& nav, QWidget* parent);

    // Where the page's list goes; the page lays it out in its content.
    QVBoxLayout* listHost() const { return listHost_; }
    // Puts the content in the module page; the bar's toggle, named layoutName, calls toggleLayout.
    void setUpFrame(QWidget* content, const QString& title, const Boutique& shop, const QString& layoutName,
                    std::function<void()> toggleLayout);
    ModulePageFrame* frame() const { return frame_; }
    void addFab(const QString& label, const QString& name, std::function<void()> onPressed);
    bool hasFab() const { return fab_ != nullptr; }
    bool mobile() const;
    bool builtMobile() const { return builtMobile_; }
    // Empties the host for a list built for this window and layout; the toggle offers the other layout.
    void beginList(bool phone, bool table);
    // The header cells of a table, their texts by key.
    static QList<QWidget*> headerCells(const QStringList& keys, const QList<int>& flexes, const QList<Qt::Alignment>& aligns);
    // The table's rows, their delegate still to set.
    static QListView* tableRows(const QString& name);
    // The rows in their card under the header, with the list's loading, empty and error states, into the host.
    void addTable(QListView* rows, QueryListModel* model, const QList<QWidget*>& header, const QString& cardName, int minimumWidth,
                  const ListStateTexts& texts, const QString& statusName);
    void placeFab();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    HrUiSources sources_;
    Navigator& nav_;

private:
    ModulePageFrame* frame_ = nullptr;
    QVBoxLayout* listHost_;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    bool builtMobile_ = false;
    bool builtTable_ = false;
};
