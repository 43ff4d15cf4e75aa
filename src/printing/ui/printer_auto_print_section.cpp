/*
 * Builds the card of auto-print switches and keeps it in step with PrinterAutoPrintSectionState,
 * which holds the on/off values. The constructor makes one checkbox per state row, in row order,
 * so the index in switches_ is also the row index that toggle() and isOn() take. A click goes to
 * the state first, and sync() then copies the state's values back onto the boxes, both on its
 * changed signal and after a failed save.
 */
#include "printing/ui/printer_auto_print_section.h"

#include "foundation/app_translations.h"
#include "ui/make_form.h"
#include "ui/theme.h"
#include "printing/ui/printer_ui_text.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using PrinterUi::text;

}  // namespace

PrinterAutoPrintSection::PrinterAutoPrintSection(platform::KeyValueStore& store, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new PrinterAutoPrintSectionState(store, this)), toasts_(toasts) {
    setObjectName(QStringLiteral("autoPrintSection"));
    setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(this, "card");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(8);
    l->addWidget(text(AppTranslations::tr(QStringLiteral("printer_auto_print_title")), 16, 800, Theme::darkText, this));
    l->addWidget(text(AppTranslations::tr(QStringLiteral("printer_auto_print_subtitle")), 13, 500, Theme::slate, this));
    const auto& rows = PrinterAutoPrintSectionState::rows();
    for (int i = 0; i < rows.size(); ++i) {
        // The last row is set apart by a rule: with six rows, the line goes in just before i = 5.
        if (i == rows.size() - 1) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            Theme::setLook(line, "rule");
            l->addWidget(line);
        }
        auto* row = new QHBoxLayout();
        auto* col = new QVBoxLayout();
        col->setSpacing(2);
        col->addWidget(text(AppTranslations::tr(rows[i].titleKey), 14, 700, Theme::darkText, this));
        col->addWidget(text(AppTranslations::tr(rows[i].helpKey), 12, 500, Theme::slate, this));
        row->addLayout(col, 1);
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("autoPrintSwitch%1").arg(i + 1));
        box->setCursor(Qt::PointingHandCursor);
        // Listens to clicked, which setChecked() doesn't emit, so sync() can move the boxes
        // without calling toggle() again. When toggle() returns false the box already shows the
        // new value, so sync() puts it back to what the state holds.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            if (!state_->toggle(i, on)) {
                MakeForm::errorMessage(toasts_, AppTranslations::tr(QStringLiteral("printer_auto_print_save_error")),
                                       AppTranslations::tr(QStringLiteral("error")));
                sync();
            }
        });
        switches_.append(box);
        row->addWidget(box, 0, Qt::AlignVCenter);
        l->addLayout(row);
    }
    connect(state_, &PrinterAutoPrintSectionState::changed, this, &PrinterAutoPrintSection::sync);
    sync();
}

void PrinterAutoPrintSection::sync() {
    for (int i = 0; i < switches_.size(); ++i) switches_[i]->setChecked(state_->isOn(i));
}
