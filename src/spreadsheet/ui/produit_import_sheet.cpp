/*
 * Shows a product import in three steps and redraws the current one from ProduitImportState
 * whenever that reports a change. Buttons and drop-downs pass the user's actions to the state,
 * whose changed signal leads back to rebuild, so the step widgets are disposable and hold no data
 * of their own. Failures and successes signalled by the state become toasts. The import itself
 * runs through ImportRunner::runFromSheet, which shows the progress, releases running_ and closes
 * the enclosing sheet when the import is done.
 */
#include "spreadsheet/ui/produit_import_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "spreadsheet/ui/import_runner.h"
#include "spreadsheet/ui/import_sheet_parts.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/file_dialog_file_picker.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using ImportSheetParts::text;
using ImportSheetParts::textButton;

namespace {
// A step's title and its text.
void addHeading(QVBoxLayout* l, const QString& title, const QString& description) {
    l->addWidget(text(title, 18, 800, Theme::darkText));
    l->addWidget(text(description, 14, 500, Theme::slate));
}
}  // namespace

// picker_ must stay declared before state_: members are initialised in declaration order, and the
// state is built from *picker_. toasts is kept by reference, so it has to outlive the sheet.
ProduitImportSheet::ProduitImportSheet(ExcelService service, Boutique shop, ToastCenter& toasts, std::shared_ptr<FilePicker> picker,
                                       QWidget* parent)
    : QWidget(parent),
      picker_(picker ? std::move(picker)
                     : std::make_shared<FileDialogFilePicker>(this)),
      state_(new ProduitImportState(std::move(service), std::move(shop), *picker_, this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("produitImportSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    stepBar_ = new QProgressBar;
    stepBar_->setObjectName(QStringLiteral("stepBar"));
    stepBar_->setTextVisible(false);
    stepBar_->setFixedHeight(6);
    // The range starts at 0 while rebuild sets step + 1, so the first step already shows one part
    // filled and the last of stepCount steps fills the bar.
    stepBar_->setRange(0, ProduitImportState::stepCount);
    Theme::setLook(stepBar_, "meter");
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(20, 4, 20, 4);
    barRow->addWidget(stepBar_);
    outer->addLayout(barRow);
    // Only the body scrolls: the step bar sits in its own row above it, and the stretch of 1 gives
    // the body the remaining height.
    outer->addWidget(ImportSheetParts::scrollingBody(&body_, QMargins(20, 12, 20, 16), 12), 1);
    // Queued: a choice in a drop-down redraws the step, which must not delete the drop-down
    // inside its own signal.
    connect(state_, &ProduitImportState::changed, this, &ProduitImportSheet::rebuild, Qt::QueuedConnection);
    connect(state_, &ProduitImportState::failed, this, [this](const QString& m, const QString& t) { MakeForm::errorMessage(toasts_, m, t); });
    connect(state_, &ProduitImportState::succeeded, this, [this](const QString& m, const QString& t) { MakeForm::successMessage(toasts_, m, t); });
    // The first step is drawn directly, since no change has been signalled yet.
    rebuild();
}

ProduitImportSheet::~ProduitImportSheet() = default;

// The content is built without a parent and handed to showSheet; the returned sheet is what a
// caller closes or looks up by its object name.
BottomSheet* ProduitImportSheet::open(QWidget* host, ExcelService service, Boutique shop, ToastCenter& toasts,
                                      std::shared_ptr<FilePicker> picker) {
    auto* content = new ProduitImportSheet(std::move(service), std::move(shop), toasts, std::move(picker));
    BottomSheet* sheet = ModulePageUi::showSheet(content, host, QStringLiteral("table_chart"), QString(),
                                                 ::tr("import_products"), 0.9);
    sheet->setObjectName(QStringLiteral("produitImportBottomSheet"));
    return sheet;
}

// Starts the state's coroutine and returns at once; the step is redrawn later, through the state's
// signals.
void ProduitImportSheet::pickFile() {
    runInBackground(state_->pickFile(), logBackgroundFailure(QStringLiteral("product import file")));
}

// Returns at once while the import goes on. running_ makes a second call during that time a no-op,
// so pressing the button twice does not save the products twice.
void ProduitImportSheet::importProduits() {
    if (running_) return;
    running_ = true;
    // The runner calls this with its progress callback, which is how the state's row counts reach
    // the bar.
    ImportRunner::Start start = [st = state_](ExcelImportProgress p) { return st->importProduits(std::move(p)); };
    // Capturing this is allowed because runFromSheet checks its QPointer to the content before it
    // calls ended.
    std::function<void()> ended = [this] { running_ = false; };  // called while the sheet lives
    // The number of mapped products is the bar's total, read before the import starts. The last
    // argument is empty: nothing more has to happen here after a successful import, as the runner
    // closes the sheet and reports.
    runInBackground(ImportRunner::runFromSheet(this, toasts_, int(state_->productMaps().size()), std::move(start), std::move(ended), {}),
                    logBackgroundFailure(QStringLiteral("product import")));
}

// Replaces the whole body with the step the state is on. Widgets of the previous step do not
// survive this, so no pointer to one may be kept in a member; look them up by object name instead.
void ProduitImportSheet::rebuild() {
    stepBar_->setValue(state_->step() + 1);
    clearLayout(body_);
    switch (state_->step()) {
    case 0: body_->addWidget(fileStep()); break;
    case 1: body_->addWidget(mappingStep()); break;
    default: body_->addWidget(previewStep()); break;
    }
    // The stretch is added again on each pass because clearing the layout removes it too; it keeps
    // a short step at the top of the body.
    body_->addStretch(1);
}

// Draws the file box in one of three forms, all derived from the state: no file, a file with rows,
// or a file without rows.
QWidget* ProduitImportSheet::fileStep() {
    QVBoxLayout* l = nullptr;
    QWidget* step = ImportSheetParts::stepColumn(&l, 12);
    step->setObjectName(QStringLiteral("importStep0"));
    addHeading(l, ::tr("select_excel_file"), ::tr("select_excel_file_description"));
    const bool chosen = state_->filePath().has_value();
    // A file without rows is not a success: the box says so and why there is no next.
    const bool empty = chosen && state_->fileHasNoRows();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("fileBox"));
    // empty is tested first here and for the icon, since an empty file is also a chosen one and
    // would otherwise look like a success.
    Theme::setLook(box, empty ? "warningFramed" : chosen ? "successFramed" : "dashedDrop");
    auto* b = new QVBoxLayout(box);
    b->setContentsMargins(16, 18, 16, 18);
    b->setSpacing(8);
    const QString icon = empty ? QStringLiteral("warning") : chosen ? QStringLiteral("check_circle") : QStringLiteral("cloud_upload");
    b->addWidget(Icons::label(icon, empty ? Theme::orange : chosen ? Theme::successGreen : Theme::brand, 44, box), 0,
                 Qt::AlignHCenter);
    QLabel* caption = text(chosen ? ::tr("file_selected") : ::tr("click_to_select_file"), 15, 700, Theme::darkText, box);
    caption->setAlignment(Qt::AlignCenter);
    b->addWidget(caption);
    if (chosen) {
        QLabel* name = text(state_->fileName(), 13, 500, Theme::slate, box);
        name->setObjectName(QStringLiteral("fileName"));
        name->setAlignment(Qt::AlignCenter);
        b->addWidget(name);
    }
    if (empty) {
        QLabel* notice = text(::tr("import_no_rows"), 14, 600, Theme::warningText, box);
        notice->setObjectName(QStringLiteral("noRowsNotice"));
        notice->setAlignment(Qt::AlignCenter);
        b->addWidget(notice);
    }
    PrimaryButton* pick = PrimaryButton::make(chosen ? ::tr("change_file") : ::tr("select_file"), [this] { pickFile(); }, false);
    pick->setObjectName(QStringLiteral("selectFile"));
    b->addWidget(pick, 0, Qt::AlignHCenter);
    l->addWidget(box);
    QPushButton* tmpl = textButton(::tr("download_excel_template"), QStringLiteral("downloadTemplate"), QStringLiteral("file_download"));
    connect(tmpl, &QPushButton::clicked, this, [this] { state_->downloadTemplate(); });
    l->addWidget(tmpl, 0, Qt::AlignLeft);
    // The button is left out rather than disabled, so the state alone decides when the user can
    // leave this step.
    if (state_->offersNext()) {
        PrimaryButton* next = PrimaryButton::make(::tr("next"), [this] { state_->next(); }, true);
        next->setObjectName(QStringLiteral("next"));
        l->addWidget(next);
    }
    return step;
}

// Draws one card per field of the state, in the order of fields(). A required field differs by its
// frame and badge only; this step checks nothing itself and leaves that to the state's next().
QWidget* ProduitImportSheet::mappingStep() {
    QVBoxLayout* l = nullptr;
    QWidget* step = ImportSheetParts::stepColumn(&l, 10);
    step->setObjectName(QStringLiteral("importStep1"));
    addHeading(l, ::tr("column_mapping"), ::tr("column_mapping_description"));
    for (const QString& field : ProduitImportState::fields()) {
        const bool required = state_->isRequired(field);
        QVBoxLayout* c = nullptr;
        QWidget* card = ImportSheetParts::panel(QStringLiteral("fieldCard_") + field, required ? "dangerFramed" : "paleFramed",
                                                QMargins(14, 10, 14, 12), 6, &c);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(text(ProduitImportState::displayName(field), 14, 700, Theme::darkText, card), 1);
        if (required) {
            QLabel* badge = text(::tr("required"), 12, 700, Theme::errorRed, card);
            // Unwrapped, so that the badge keeps its single line and the title beside it takes the
            // wrapping.
            badge->setWordWrap(false);
            badge->setObjectName(QStringLiteral("required_") + field);
            head->addWidget(badge);
        }
        c->addLayout(head);
        // An optional without a value means the user has not chosen yet and shows the placeholder.
        // Choosing the no_column entry is an answer of its own: it reaches setMapping as an empty
        // column name. field is captured by value, as the loop variable is gone when the choice is
        // made.
        c->addWidget(ImportSheetParts::columnPicker(QStringLiteral("mapping_") + field, ::tr("no_column"), state_->columns(),
                                                    state_->mappingOf(field),
                                                    [this, field](const QString& column) { state_->setMapping(field, column); }));
        l->addWidget(card);
    }
    PrimaryButton* next = PrimaryButton::make(::tr("next"), [this] { state_->next(); }, false);
    next->setObjectName(QStringLiteral("next"));
    l->addLayout(ImportSheetParts::stepNav([this] { state_->back(); }, next));
    return step;
}

// Shows what the import would do, using texts and lines the state has prepared; nothing is saved
// until the import button is pressed.
QWidget* ProduitImportSheet::previewStep() {
    QVBoxLayout* l = nullptr;
    QWidget* step = ImportSheetParts::stepColumn(&l, 12);
    step->setObjectName(QStringLiteral("importStep2"));
    addHeading(l, ::tr("preview_and_confirmation"), ::tr("preview_description"));
    QVBoxLayout* i = nullptr;
    QWidget* info = ImportSheetParts::panel(QStringLiteral("importInfo"), "brandNotice", QMargins(14, 12, 14, 12), 4, &i);
    QLabel* count = text(state_->countText(), 15, 700, Theme::darkText, info);
    count->setObjectName(QStringLiteral("importCount"));
    i->addWidget(count);
    i->addWidget(text(::tr("products_will_be_created"), 13, 500, Theme::slate, info));
    l->addWidget(info);
    // The warning box appears only when the state has something to say about rows left out, so a
    // file read in full shows no empty frame.
    if (const QString left = state_->notImportedText(); !left.isEmpty()) {
        QVBoxLayout* n = nullptr;
        QWidget* box = ImportSheetParts::panel(QStringLiteral("notImported"), "warningFramed", QMargins(14, 12, 14, 12), 4, &n);
        QLabel* lines = text(left, 13, 600, Theme::warningText, box);
        lines->setObjectName(QStringLiteral("notImportedRows"));
        n->addWidget(lines);
        l->addWidget(box);
    }

    QVBoxLayout* p = nullptr;
    QWidget* panel = ImportSheetParts::panel(QStringLiteral("previewPanel"), "paleFramed", QMargins(14, 12, 14, 12), 8, &p);
    p->addWidget(text(::tr("data_preview"), 15, 700, Theme::darkText, panel));
    p->addWidget(text(::tr("showing_first_5_products"), 12, 500, Theme::slate, panel));
    int n = 0;
    for (const ProduitImportState::PreviewLine& line : state_->preview()) {
        auto* row = new QWidget(panel);
        // Numbered from 0 in display order, so the first product's row is previewLine0; this is
        // not the row number in the file.
        row->setObjectName(QStringLiteral("previewLine%1").arg(n++));
        Theme::setLook(row, "outlinedTile");
        auto* r = new QVBoxLayout(row);
        r->setContentsMargins(12, 8, 12, 8);
        r->setSpacing(2);
        r->addWidget(text(line.nom, 14, 700, Theme::darkText, row));
        r->addWidget(text(::tr("price") + QStringLiteral(": ") + line.prix + QStringLiteral("   ") + ::tr("stock_label") +
                              QStringLiteral(": ") + line.stock,
                          13, 500, Theme::slate, row));
        p->addWidget(row);
    }
    l->addWidget(panel);

    // This starts the import instead of calling next(): the last step has no step after it, and
    // success closes the sheet.
    PrimaryButton* go = PrimaryButton::make(::tr("import"), [this] { importProduits(); }, false);
    go->setObjectName(QStringLiteral("import"));
    l->addLayout(ImportSheetParts::stepNav([this] { state_->back(); }, go));
    return step;
}
