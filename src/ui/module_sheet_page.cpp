/*
 * Shows a page as a panel standing on its bottom edge, with a handle, a header and a body that the
 * screen fills. buildSheet creates the panel and its layouts; the screen then adds its body
 * through body or addScrolled and its footer through addFooter. The constructor without a sheet
 * leaves all of these null, so buildSheet has to run before any of them is used. The panel belongs
 * to no layout: placeSheet sets its geometry on each resize.
 */
#include "ui/module_sheet_page.h"

#include "foundation/navigator.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

ModuleSheetPage::ModuleSheetPage(Navigator& nav, QWidget* parent) : QWidget(parent), nav_(nav) {
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    // Read before buildSheet, which picks the compact header by it; resizeEvent later compares
    // against it to notice a change.
    mobile_ = ListPageViews::windowIsMobile(this);
}

ModuleSheetPage::ModuleSheetPage(Navigator& nav, const Sheet& sheet, QWidget* parent) : ModuleSheetPage(nav, parent) { buildSheet(sheet); }

// Call it once for a page: each call makes a new panel and points panel_, sheet_ and body_ at the
// new widgets.
void ModuleSheetPage::buildSheet(const Sheet& sheet) {
    setObjectName(sheet.name);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("formSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    sheet_ = new QVBoxLayout(panel_);
    sheet_->setContentsMargins(0, 0, 0, 8);
    sheet_->setSpacing(4);
    sheet_->addWidget(HeadingKit::sheetHandle());
    CheckoutUiTheme::SheetOptions look;
    look.compact = mobile_;
    QWidget* header = CheckoutUiTheme::sheetHeader(sheet.icon, sheet.title, look);
    header->setObjectName(sheet.titleName.isEmpty() ? sheet.name + QStringLiteral("Title") : sheet.titleName);
    if (sheet.closeButton) {
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 12, 0);
        head->addWidget(header, 1);
        auto* close = new QToolButton(panel_);
        close->setObjectName(QStringLiteral("sheetClose"));
        close->setAutoRaise(true);
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
        QPointer<ModuleSheetPage> self(this);
        // nav_ is a reference, so the navigator has to outlive the page.
        connect(close, &QToolButton::clicked, this, [self] {
            if (self) self->nav_.back();
        });
        head->addWidget(close, 0, Qt::AlignVCenter);
        sheet_->addLayout(head);
    } else {
        sheet_->addWidget(header);
    }
    if (!sheet.subtitle.isEmpty()) {
        auto* sub = new QLabel(sheet.subtitle, panel_);
        sub->setObjectName(sheet.subtitleName.isEmpty() ? sheet.name + QStringLiteral("Subtitle") : sheet.subtitleName);
        sub->setWordWrap(sheet.wrapSubtitle);
        sub->setContentsMargins(20, 0, 20, 0);
        Theme::setText(sub, 13, 500, Theme::Tone::slate);
        sheet_->addWidget(sub);
    }
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    // The body takes the height left over by the handle, header and subtitle. Footers go into
    // sheet_ after it and so land beneath.
    sheet_->addLayout(body_, 1);
}

// The two empty names let buildSheet derive the header's and subtitle's names from the page's; the
// two true values ask for the close button and a wrapping subtitle.
ModuleSheetPage::ModuleSheetPage(Navigator& nav, const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                         QWidget* parent)
    : ModuleSheetPage(nav, Sheet{name, icon, title, subtitle, QString(), QString(), true, true}, parent) {}

// The form has no parent yet; it belongs to the caller until addScrolled or a layout takes it.
ModuleSheetPage::FormBody ModuleSheetPage::formBody(const QString& name) {
    auto* form = new QWidget;
    form->setObjectName(name);
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(16, 8, 16, 8);
    v->setSpacing(12);
    return {form, v};
}

QScrollArea* ModuleSheetPage::addScrolled(QWidget* form, const QString& scrollName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    // The form follows the area's width, and a form taller than the area scrolls up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);
    body_->addWidget(scroll, 1);
    return scroll;
}

// Goes into sheet_, not body_, so it stays at the bottom even when the body is filled afterwards.
void ModuleSheetPage::addFooter(QWidget* footer) { sheet_->addWidget(footer); }

QWidget* ModuleSheetPage::addCancelSaveFooter(std::function<void()> onSave) {
    // Both handlers hold a guarded pointer, so neither acts once the page is gone. onSave is
    // called without a test for emptiness, so a real function must be passed.
    QPointer<ModuleSheetPage> self(this);
    QWidget* footer = ModuleFormFields::footer(
        [self] {
            if (self) self->nav_.back();
        },
        [self, onSave = std::move(onSave)] {
            if (self) onSave();
        },
        false);
    footer->setContentsMargins(16, 0, 16, 0);
    addFooter(footer);
    return footer;
}

// A page 700 high gives 660; one lower than the gap gives 0 rather than a negative height.
int ModuleSheetPage::sheetHeight() const { return std::max(0, height() - topGap); }

void ModuleSheetPage::mobileChanged(bool) {}

// Does nothing until buildSheet has made the panel. The panel is centred and rests on the bottom
// edge: a panel 600 wide on a page of 1000 starts at x 200, and with the default height its top is
// at topGap.
void ModuleSheetPage::placeSheet() {
    if (!panel_) return;
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    const int h = sheetHeight();
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

void ModuleSheetPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool phone = ListPageViews::windowIsMobile(this);
    // The flag is stored before mobileChanged runs, so an override already reads the new value
    // from mobile. The panel is placed after it, so a sheetHeight that depends on the flag takes
    // effect in the same resize.
    if (phone != mobile_) {
        mobile_ = phone;
        mobileChanged(phone);
    }
    placeSheet();
}
