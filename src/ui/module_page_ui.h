#pragma once

#include "ui/model_status_view.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BottomSheet;
class CardDelegate;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class Chip;
class QueryListModel;

// How an empty state is laid out for the height it gets.
struct EmptyStateMetrics {
    bool compact;
    int iconSize, circlePadding, gapAfterIcon, gapBeforeAction, margin;
    static EmptyStateMetrics forHeight(std::optional<int> availableHeight);  // nullopt: unbounded
};

// The view shown in place of an empty list; it lays itself out against the height it gets.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& icon, const QString& title, const QString& subtitle = QString(), QWidget* action = nullptr,
               QWidget* parent = nullptr);
    EmptyStateMetrics metrics() const { return metrics_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void apply(const EmptyStateMetrics& m);
    EmptyStateMetrics metrics_;
    QString icon_;
    QWidget* circle_;
    QLabel* glyph_;
    QWidget* inner_;
};

// The list-page kit of the module screens.
namespace ModulePageUi {

QWidget* filterPanel(QWidget* child = nullptr, std::function<void(const QString&)> onSearchChanged = {},
                     const QString& searchHint = QString(), QLineEdit** searchOut = nullptr);
QWidget* listCard(QWidget* child, std::optional<QColor> borderColor = std::nullopt, QMargins margin = QMargins(0, 6, 0, 6),
                  std::function<void()> onTap = {});
QWidget* emptyState(const QString& icon, const QString& title, QWidget* action = nullptr, const QString& subtitle = QString());
QPushButton* fab(const QString& label, std::function<void()> onPressed, const QString& icon = QStringLiteral("add"));
// A widget with this property set covers its page (the open drawer): floating buttons raised
// on the same page stay beneath it.
inline constexpr const char* coversFloatingProperty = "coversFloating";
// Raises a floating button over its page, then any covering sibling back over it.
void raiseFloating(QWidget* fab);
// Keeps a floating button in its page's bottom right corner, above the page; call on resize.
void placeFab(QWidget* fab);
// Keeps a floating button above the page's bottom bar (the page's bottom when the bar shows
// none): centred on a phone, else at the start. Call on resize and once the page is shown.
void placeFabAboveBar(QWidget* fab, const QWidget* bottomBar, bool centred);
QWidget* filterChipsRow(const QList<QWidget*>& chips);
// The same chips onto as many rows as the width needs, each whole: for a few filters whose words
// a phone's width cannot hold on one line.
QWidget* filterChipsWrapped(const QList<QWidget*>& chips);
Chip* filterChip(const QString& label, std::function<void()> onSelected, bool selected);
// Opens a sheet exactly heightFactor of the window tall with the handle, the header and the child.
BottomSheet* showSheet(QWidget* child, QWidget* context, const QString& icon, const QString& subtitle, const QString& title,
                       double heightFactor = 0.88);
QWidget* statusChip(const QColor& color, const QString& text);
// A row of figure cards as it stands: on a phone it scrolls sideways in a strip of its own
// height, named objectName.
QWidget* figureStrip(QWidget* row, bool phone, const QString& objectName);
QWidget* fieldDecoration(QLineEdit* edit, const QString& label, const QString& icon = QString());
// The bare view of a list whose delegate paints its rows: no frame, selection or horizontal bar,
// scrolled by pixels, hover followed; bottomRoom keeps space under the last row (a floating button).
QListView* paintedList(const QString& objectName, int bottomRoom = 0);
// A long list drawn as cards (CardDelegate): only the rows on screen are painted, and the next
// page is asked for as the view nears the end. It stands in a ModelStatusView: the loading,
// the empty state (emptyState, else one from the texts) and the error with its retry follow
// the model's status. The model must outlive the list. cards: a screen's own card painter
// (the list takes it), none the plain CardDelegate.
QWidget* modelList(QueryListModel* model, QWidget* emptyState = nullptr, std::function<void(int row)> onTap = {});
QWidget* modelList(QueryListModel* model, const ListStateTexts& texts, std::function<void(int row)> onTap = {},
                   QWidget* emptyState = nullptr, CardDelegate* cards = nullptr);

}  // namespace ModulePageUi

// A bottom sheet holding one module form: header, scrolling body, optional footer.
struct ModuleFormSheet {
    QString title;
    QString subtitle;
    QString icon;
    QWidget* body = nullptr;
    QWidget* footer = nullptr;
    double heightFactor = 0.92;
    // Opens it as high as its content, at most heightFactor of the window.
    static BottomSheet* show(const ModuleFormSheet& sheet, QWidget* context = nullptr);
};

// A titled card grouping the fields of a form.
QWidget* moduleFormSection(const QString& title, const QString& icon, const QList<QWidget*>& children);

namespace ModuleFormFields {
// Cancel (one share) and save (two shares); while saving neither responds.
QWidget* footer(std::function<void()> onCancel, std::function<void()> onSave, bool saving);
QWidget* date(QWidget* context, const QString& label, std::function<void(const QDate&)> onPicked, std::optional<QDate> value);
QWidget* employer(const QString& label, std::optional<QString> name, std::function<void()> onTap);
}  // namespace ModuleFormFields
