/*
 * Shows the customer import as one scrolling sheet with a footer. state_ holds the file, the
 * mapping and the rows, and each change it announces makes rebuild throw away the steps and the
 * footer and make them again from it. The handlers of the buttons and drop-downs therefore act on
 * state_ and leave the sheet's widgets alone. The import starts from the footer, is checked for a
 * mapping refusal and is then handed to ImportRunner as a background task, with running_ barring a
 * second one meanwhile.
 */
#include "spreadsheet/ui/client_import_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "spreadsheet/ui/import_runner.h"
#include "spreadsheet/ui/import_sheet_parts.h"
#include "spreadsheet/ui/import_step_marker.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/desktop_browser_launcher.h"
#include "ui/file_dialog_file_picker.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

using ImportSheetParts::text;
using ImportSheetParts::textButton;

// A null picker or launcher is replaced by the desktop one. Both members must be declared ahead of
// state_ in the class: members are initialised in declaration order, and state_ is built from
// *picker_ and *launcher_.
ClientImportSheet::ClientImportSheet(ExcelService service, Boutique shop, ToastCenter& toasts, std::function<void()> onImported,
                                     std::shared_ptr<FilePicker> picker,
                                     std::shared_ptr<platform::BrowserLauncher> launcher, QWidget* parent)
    : QWidget(parent),
      picker_(picker ? std::move(picker)
                     : std::make_shared<FileDialogFilePicker>(this)),
      launcher_(launcher ? std::move(launcher) : std::make_shared<DesktopBrowserLauncher>()),
      state_(new ClientImportState(std::move(service), std::move(shop), *picker_, *launcher_, this)),
      toasts_(toasts),
      onImported_(std::move(onImported)) {
    setObjectName(QStringLiteral("clientImportSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ImportSheetParts::scrollingBody(&body_, QMargins(20, 8, 20, 16), 14), 1);
    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("clientImportFooter"));
    Theme::setLook(footer_, "footerBar");
    outer->addWidget(footer_);
    // Queued: a choice in a drop-down redraws the sheet, which must not delete the drop-down
    // inside its own signal.
    connect(state_, &ClientImportState::changed, this, &ClientImportSheet::rebuild, Qt::QueuedConnection);
    connect(state_, &ClientImportState::failed, this, [this](const QString& m, const QString& t) { MakeForm::errorMessage(toasts_, m, t); });
    // The first drawing is a direct call, as no change has been announced yet. It comes last
    // because it fills body_ and footer_, which are made above.
    rebuild();
}

ClientImportSheet::~ClientImportSheet() = default;

BottomSheet* ClientImportSheet::open(QWidget* host, ExcelService service, Boutique shop, ToastCenter& toasts, std::function<void()> onImported,
                                     std::shared_ptr<FilePicker> picker,
                                     std::shared_ptr<platform::BrowserLauncher> launcher) {
    auto* content = new ClientImportSheet(std::move(service), std::move(shop), toasts, std::move(onImported), std::move(picker),
                                          std::move(launcher));
    BottomSheet* sheet = ModulePageUi::showSheet(content, host, QStringLiteral("table_chart"), QString(),
                                                 ::tr("import_clients"), 0.9);
    sheet->setObjectName(QStringLiteral("clientImportBottomSheet"));
    return sheet;
}

void ClientImportSheet::browse() { runInBackground(state_->browse(), logBackgroundFailure(QStringLiteral("customer import file"))); }

void ClientImportSheet::importClients() {
    // One import at a time: another click while the rows are being saved would start a second save
    // of the same rows.
    if (running_) return;
    // The refusal is asked for before running_ is set, so a refused try leaves the button usable
    // once the mapping is completed.
    if (const std::optional<ImportOutcome> refused = state_->mappingRefusal()) {
        ImportRunner::report(toasts_, *refused, this);
        return;
    }
    // Set before the task is started, since a coroutine can run to its end inside the call that
    // starts it. Set afterwards, the flag would stay true once ended had already cleared it, and
    // no further import could start.
    running_ = true;
    const int total = state_->rows() ? int(state_->rows()->size()) : 0;
    ImportRunner::Start start = [st = state_](ExcelImportProgress p) { return st->importClients(std::move(p)); };
    std::function<void()> ended = [this] { running_ = false; };  // called while the sheet lives
    runInBackground(ImportRunner::runFromSheet(this, toasts_, total, std::move(start), std::move(ended), onImported_),
                    logBackgroundFailure(QStringLiteral("customer import")));
}

void ClientImportSheet::rebuild() {
    clearLayout(body_);
    body_->addWidget(fileStep());
    if (state_->showsMapping()) body_->addWidget(mappingStep());
    body_->addStretch(1);

    // The old layout must go first, because a widget that has a layout does not accept another.
    // Deleting it leaves its widgets alive, so they are deleted separately. Only direct children
    // are listed: each deletes its own children, and a list holding both would delete some of them
    // twice.
    delete footer_->layout();
    qDeleteAll(footer_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* f = new QBoxLayout(QBoxLayout::LeftToRight, footer_);
    footerLayout_ = f;
    f->setContentsMargins(20, 10, 20, 14);
    f->setSpacing(10);
    QPushButton* tmpl = textButton(::tr("download_template"), QStringLiteral("downloadTemplate"), QStringLiteral("file_download"));
    connect(tmpl, &QPushButton::clicked, this, [this] {
        MakeForm::waitWidget(true);
        state_->downloadTemplate();
        MakeForm::waitWidget(false);
    });
    f->addWidget(tmpl);
    f->addStretch(1);
    if (state_->showsImport()) {
        PrimaryButton* go = PrimaryButton::make(::tr("import_clients"), [this] { importClients(); }, false);
        go->setObjectName(QStringLiteral("importClients"));
        f->addWidget(go);
    }
    // The new layout starts as a row, and no resize event has to follow a rebuild, so a narrow
    // sheet needs its direction set again here.
    placeFooter();
}

void ClientImportSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeFooter();
}

void ClientImportSheet::placeFooter() {
    if (!footerLayout_) return;
    // At a width of 459 the buttons stand one above the other, at 460 side by side. Only the
    // direction changes, so no button is made anew.
    footerLayout_->setDirection(width() < 460 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Draws one of two panels, by whether state_ has a path: the invitation to browse, or the chosen
// file's name with a button to change it. The step marker gets the same answer as two opposite
// flags.
QWidget* ClientImportSheet::fileStep() {
    QVBoxLayout* l = nullptr;
    QWidget* step = ImportSheetParts::stepColumn(&l, 10);
    const bool chosen = state_->filePath().has_value();
    l->addWidget(new ImportStepMarker(1, ::tr("select_excel_file"), !chosen, chosen));
    auto* panel = new QWidget;
    auto* p = new QVBoxLayout(panel);
    p->setContentsMargins(16, 16, 16, 16);
    p->setSpacing(8);
    if (!chosen) {
        panel->setObjectName(QStringLiteral("dropArea"));
        Theme::setLook(panel, "dashedDrop");
        p->addWidget(Icons::label(QStringLiteral("table_chart"), Theme::brand, 48, panel), 0, Qt::AlignHCenter);
        QLabel* t = text(::tr("click_or_drop_excel_file"), 15, 700, Theme::darkText, panel);
        t->setAlignment(Qt::AlignCenter);
        p->addWidget(t);
        QLabel* formats = text(::tr("accepted_formats_excel"), 13, 500, Theme::slate, panel);
        formats->setAlignment(Qt::AlignCenter);
        p->addWidget(formats);
        // Inside the lambda, browse alone would name this local button, which is already in scope
        // in its own initialiser; this-> reaches the method.
        PrimaryButton* browse = PrimaryButton::make(::tr("browse_files"), [this] { this->browse(); }, false);
        browse->setObjectName(QStringLiteral("browseFiles"));
        p->addWidget(browse, 0, Qt::AlignHCenter);
    } else {
        panel->setObjectName(QStringLiteral("fileChosen"));
        Theme::setLook(panel, "successFramed");
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(Icons::label(QStringLiteral("check_circle"), Theme::successGreen, 28, panel));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(text(::tr("file_selected"), 14, 700, Theme::darkText, panel));
        QLabel* name = text(state_->fileName(), 13, 500, Theme::slate, panel);
        name->setObjectName(QStringLiteral("fileName"));
        names->addWidget(name);
        row->addLayout(names, 1);
        QPushButton* change = textButton(::tr("change"), QStringLiteral("changeFile"), QString());
        connect(change, &QPushButton::clicked, this, [this] { state_->change(); });
        row->addWidget(change);
        p->addLayout(row);
    }
    l->addWidget(panel);
    return step;
}

// Builds one drop-down per customer field and, once state_ offers it, the preview table below
// them. The helpers return a widget and hand its layout back through a pointer, and the content is
// added to that layout.
QWidget* ClientImportSheet::mappingStep() {
    QVBoxLayout* l = nullptr;
    QWidget* step = ImportSheetParts::stepColumn(&l, 10);
    l->addWidget(new ImportStepMarker(2, ::tr("column_mapping"), true, false));
    QVBoxLayout* c = nullptr;
    QWidget* card = ImportSheetParts::panel(QStringLiteral("mappingCard"), "paleFramed", QMargins(16, 14, 16, 14), 10, &c);
    c->addWidget(text(::tr("map_excel_columns"), 15, 700, Theme::darkText, card));
    const QStringList headers = state_->headers().value_or(QStringList{});
    // The drop-down's callback holds a copy of field, so it still names the right one when a
    // choice is made long after the loop.
    for (const QString& field : ClientImportState::fields()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = text(::tr(ClientImportState::labelKey(field)), 14, 600, Theme::darkText, card);
        name->setWordWrap(false);
        line->addWidget(name);
        if (ClientImportState::isRequired(field)) {
            QLabel* tag = text(::tr("required"), 12, 700, Theme::errorRed, card);
            tag->setWordWrap(false);
            line->addWidget(tag);
        }
        line->addStretch(1);
        c->addLayout(line);
        // The drop-down under its label, the card's whole width: beside it a phone cuts its text.
        c->addWidget(ImportSheetParts::columnPicker(QStringLiteral("mapping_") + field, ::tr("no_mapping"), headers,
                                                    state_->mappingOf(field),
                                                    [this, field](const QString& column) { state_->setMapping(field, column); }));
    }
    l->addWidget(card);

    if (state_->showsPreview()) {
        QLabel* title = text(state_->previewTitle(), 14, 700, Theme::darkText);
        title->setObjectName(QStringLiteral("previewTitle"));
        l->addWidget(title);
        // showsPreview may be true only when rows() has a value, as it is dereferenced here
        // without a test; importClients tests it first.
        const std::vector<ExcelRow>& rows = *state_->rows();
        const int shown = std::min(int(rows.size()), ClientImportState::previewRows);
        auto* table = new QTableWidget(shown, int(headers.size()));
        table->setObjectName(QStringLiteral("previewTable"));
        table->setHorizontalHeaderLabels(headers);
        table->verticalHeader()->setVisible(false);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        // Cells are looked up by header text, so the rows must be keyed by the same texts as
        // headers; the position in the sheet plays no part.
        for (int r = 0; r < shown; ++r)
            for (int h = 0; h < headers.size(); ++h)
                table->setItem(r, h, new QTableWidgetItem(rows[size_t(r)].fields.value(headers[h]).toString()));
        table->setMaximumHeight(200);
        // Fits the height to the rows without passing the maximum of 200: a header 30 high with 3
        // rows gives 30 + 96 + 4 = 130.
        table->setMinimumHeight(std::min(200, table->horizontalHeader()->sizeHint().height() + shown * 32 + 4));
        l->addWidget(table);
    }
    return step;
}
