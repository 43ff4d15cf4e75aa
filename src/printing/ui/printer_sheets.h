#pragma once

#include "printing/printer_stations_section_state.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The printers page's questions: a list of choices, a station label, the routed categories.
namespace PrinterSheets {

// An action sheet: the index of the chosen action, none when cancelled or dismissed.
QCoro::Task<std::optional<int>> choose(QString title, QString message, QStringList actions, QWidget* host);
// The typed label, none when cancelled.
QCoro::Task<std::optional<QString>> askLabel(QString prefill, QWidget* host);

}  // namespace PrinterSheets

// The categories routed to one kitchen or bar station; closed with the selected ids (a list) on
// "save", with nothing otherwise.
class CategoriesSheet : public BottomSheet {
public:
    CategoriesSheet(const QList<PrinterStationsSectionState::Category>& categories, QSet<QString> start,
                    QWidget* host = nullptr);
    const CategorySelection& selection() const { return selection_; }
    QCheckBox* allBox() const { return all_; }
    const QList<QCheckBox*>& boxes() const { return boxes_; }
    QPushButton* saveButton() const { return save_; }

private:
    void sync();

    CategorySelection selection_;
    QStringList ids_;
    QCheckBox* all_;
    QList<QCheckBox*> boxes_;
    QPushButton* save_;
};
