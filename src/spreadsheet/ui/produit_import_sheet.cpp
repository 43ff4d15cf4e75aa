#include "spreadsheet/ui/produit_import_sheet.h"

#include "catalogue/ui/produit_digital_section.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "spreadsheet/ui/import_runner.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel* text(const QString& t, int size, int weight, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

QPushButton* textButton(const QString& label, const QString& name, const QString& icon = {}) {
    auto* b = new QPushButton(label);
    b->setObjectName(name);
    Theme::setLook(b, "text");
    Theme::setTextColor(b, Theme::brand);
    if (!icon.isEmpty()) b->setIcon(Icons::icon(icon, Theme::brand, 20));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

BottomSheet* enclosingSheet(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<BottomSheet*>(w)) return sheet;
    return nullptr;
}

// A step's title and its text.
void addHeading(QVBoxLayout* l, const QString& title, const QString& description) {
    l->addWidget(text(title, 18, 800, Theme::darkText));
    l->addWidget(text(description, 14, 500, Theme::slate));
}
}  // namespace

ProduitImportSheet::ProduitImportSheet(ExcelService service, Boutique shop, std::shared_ptr<DigitalFilePicker> picker,
                                       QWidget* parent)
    : QWidget(parent),
      picker_(picker ? std::move(picker)
                     : std::make_shared<FileDialogPicker>(this, QStringLiteral("Excel (*.xlsx)"), trKey("select_excel_file"))),
      state_(new ProduitImportState(std::move(service), std::move(shop), *picker_, this)) {
    setObjectName(QStringLiteral("produitImportSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    stepBar_ = new QProgressBar;
    stepBar_->setObjectName(QStringLiteral("stepBar"));
    stepBar_->setTextVisible(false);
    stepBar_->setFixedHeight(6);
    stepBar_->setRange(0, ProduitImportState::stepCount);
    Theme::setLook(stepBar_, "meter");
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(20, 4, 20, 4);
    barRow->addWidget(stepBar_);
    outer->addLayout(barRow);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(20, 12, 20, 16);
    body_->setSpacing(12);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    // Queued: a choice in a drop-down redraws the step, which must not delete the drop-down
    // inside its own signal.
    connect(state_, &ProduitImportState::changed, this, &ProduitImportSheet::rebuild, Qt::QueuedConnection);
    connect(state_, &ProduitImportState::failed, this, [](const QString& m, const QString& t) { MakeForm::errorMessage(m, t); });
    connect(state_, &ProduitImportState::succeeded, this, [](const QString& m, const QString& t) { MakeForm::successMessage(m, t); });
    rebuild();
}

ProduitImportSheet::~ProduitImportSheet() = default;

BottomSheet* ProduitImportSheet::open(QWidget* host, ExcelService service, Boutique shop,
                                      std::shared_ptr<DigitalFilePicker> picker) {
    auto* content = new ProduitImportSheet(std::move(service), std::move(shop), std::move(picker));
    BottomSheet* sheet = ModulePageUi::showSheet(content, host, QStringLiteral("table_chart"), QString(),
                                                 ::tr("import_products"), 0.9);
    sheet->setObjectName(QStringLiteral("produitImportBottomSheet"));
    return sheet;
}

void ProduitImportSheet::pickFile() {
    runInBackground(state_->pickFile(), logBackgroundFailure(QStringLiteral("product import file")));
}

void ProduitImportSheet::importProduits() {
    if (running_) return;
    running_ = true;
    QPointer<ProduitImportSheet> self(this);
    auto task = [](QPointer<ProduitImportSheet> self, ProduitImportState* st, int total) -> QCoro::Task<void> {
        ImportRunner::Start start = [st](ExcelImportProgress p) { return st->importProduits(std::move(p)); };
        const ImportOutcome outcome = co_await ImportRunner::run(self, total, std::move(start));
        if (!self) co_return;
        self->running_ = false;
        QWidget* host = self->window();
        if (outcome.done())
            if (BottomSheet* sheet = enclosingSheet(self)) sheet->close();
        ImportRunner::report(outcome, host);
    };
    runInBackground(task(self, state_, int(state_->rows().size())), logBackgroundFailure(QStringLiteral("product import")));
}

void ProduitImportSheet::rebuild() {
    stepBar_->setValue(state_->step() + 1);
    clearLayout(body_);
    switch (state_->step()) {
    case 0: body_->addWidget(fileStep()); break;
    case 1: body_->addWidget(mappingStep()); break;
    default: body_->addWidget(previewStep()); break;
    }
    body_->addStretch(1);
}

QWidget* ProduitImportSheet::fileStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("importStep0"));
    auto* l = new QVBoxLayout(step);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    addHeading(l, ::tr("select_excel_file"), ::tr("select_excel_file_description"));
    const bool chosen = state_->filePath().has_value();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("fileBox"));
    Theme::setLook(box, chosen ? "successFramed" : "dashedDrop");
    auto* b = new QVBoxLayout(box);
    b->setContentsMargins(16, 18, 16, 18);
    b->setSpacing(8);
    b->addWidget(Icons::label(chosen ? QStringLiteral("check_circle") : QStringLiteral("cloud_upload"),
                              chosen ? Theme::successGreen : Theme::brand, 44, box),
                 0, Qt::AlignHCenter);
    QLabel* caption = text(chosen ? ::tr("file_selected") : ::tr("click_to_select_file"), 15, 700, Theme::darkText, box);
    caption->setAlignment(Qt::AlignCenter);
    b->addWidget(caption);
    if (chosen) {
        QLabel* name = text(state_->fileName(), 13, 500, Theme::slate, box);
        name->setObjectName(QStringLiteral("fileName"));
        name->setAlignment(Qt::AlignCenter);
        b->addWidget(name);
    }
    PrimaryButton* pick = PrimaryButton::make(chosen ? ::tr("change_file") : ::tr("select_file"), [this] { pickFile(); }, false);
    pick->setObjectName(QStringLiteral("selectFile"));
    b->addWidget(pick, 0, Qt::AlignHCenter);
    l->addWidget(box);
    QPushButton* tmpl = textButton(::tr("download_excel_template"), QStringLiteral("downloadTemplate"), QStringLiteral("file_download"));
    connect(tmpl, &QPushButton::clicked, this, [this] { state_->downloadTemplate(); });
    l->addWidget(tmpl, 0, Qt::AlignLeft);
    if (state_->offersNext()) {
        PrimaryButton* next = PrimaryButton::make(::tr("next"), [this] { state_->next(); }, true);
        next->setObjectName(QStringLiteral("next"));
        l->addWidget(next);
    }
    return step;
}

QWidget* ProduitImportSheet::mappingStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("importStep1"));
    auto* l = new QVBoxLayout(step);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    addHeading(l, ::tr("column_mapping"), ::tr("column_mapping_description"));
    for (const QString& field : ProduitImportState::fields()) {
        const bool required = state_->isRequired(field);
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("fieldCard_") + field);
        Theme::setLook(card, required ? "dangerFramed" : "paleFramed");
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(14, 10, 14, 12);
        c->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(text(ProduitImportState::displayName(field), 14, 700, Theme::darkText, card), 1);
        if (required) {
            QLabel* badge = text(::tr("required"), 12, 700, Theme::errorRed, card);
            badge->setWordWrap(false);
            badge->setObjectName(QStringLiteral("required_") + field);
            head->addWidget(badge);
        }
        c->addLayout(head);
        auto* combo = new QComboBox(card);
        combo->setObjectName(QStringLiteral("mapping_") + field);
        combo->setPlaceholderText(::tr("select_column"));
        combo->addItem(::tr("no_column"), QString());
        for (const QString& column : state_->columns()) combo->addItem(column, column);
        const std::optional<QString> chosen = state_->mappingOf(field);
        combo->setCurrentIndex(chosen ? std::max(0, combo->findData(*chosen)) : -1);
        connect(combo, &QComboBox::activated, this, [this, combo, field](int) {
            state_->setMapping(field, combo->currentData().toString());
        });
        c->addWidget(combo);
        l->addWidget(card);
    }
    auto* nav = new QHBoxLayout;
    nav->setSpacing(10);
    QPushButton* back = textButton(::tr("back"), QStringLiteral("back"), QStringLiteral("arrow_back"));
    connect(back, &QPushButton::clicked, this, [this] { state_->back(); });
    nav->addWidget(back);
    nav->addStretch(1);
    PrimaryButton* next = PrimaryButton::make(::tr("next"), [this] { state_->next(); }, false);
    next->setObjectName(QStringLiteral("next"));
    nav->addWidget(next);
    l->addLayout(nav);
    return step;
}

QWidget* ProduitImportSheet::previewStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("importStep2"));
    auto* l = new QVBoxLayout(step);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    addHeading(l, ::tr("preview_and_confirmation"), ::tr("preview_description"));
    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("importInfo"));
    Theme::setLook(info, "brandNotice");
    auto* i = new QVBoxLayout(info);
    i->setContentsMargins(14, 12, 14, 12);
    i->setSpacing(4);
    QLabel* count = text(state_->countText(), 15, 700, Theme::darkText, info);
    count->setObjectName(QStringLiteral("importCount"));
    i->addWidget(count);
    i->addWidget(text(::tr("products_will_be_created"), 13, 500, Theme::slate, info));
    l->addWidget(info);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("previewPanel"));
    Theme::setLook(panel, "paleFramed");
    auto* p = new QVBoxLayout(panel);
    p->setContentsMargins(14, 12, 14, 12);
    p->setSpacing(8);
    p->addWidget(text(::tr("data_preview"), 15, 700, Theme::darkText, panel));
    p->addWidget(text(::tr("showing_first_5_products"), 12, 500, Theme::slate, panel));
    int n = 0;
    for (const ProduitImportState::PreviewLine& line : state_->preview()) {
        auto* row = new QWidget(panel);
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

    auto* nav = new QHBoxLayout;
    nav->setSpacing(10);
    QPushButton* back = textButton(::tr("back"), QStringLiteral("back"), QStringLiteral("arrow_back"));
    connect(back, &QPushButton::clicked, this, [this] { state_->back(); });
    nav->addWidget(back);
    nav->addStretch(1);
    PrimaryButton* go = PrimaryButton::make(::tr("import"), [this] { importProduits(); }, false);
    go->setObjectName(QStringLiteral("import"));
    nav->addWidget(go);
    l->addLayout(nav);
    return step;
}
