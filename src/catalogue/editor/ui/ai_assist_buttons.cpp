/*
 * Puts the assistant's two buttons on screen and asks for the options of a run. The widget holds
 * no progress of its own: it reads the state's busy flag at each changed signal and redraws the
 * main button from it. The options sheet is built by one function and awaited by another, and the
 * two share an optional that is filled only when the run button is pressed.
 */
#include "catalogue/editor/ui/ai_assist_buttons.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to the state, which must outlive the widget. onJobs may be empty; the jobs
// button then does nothing.
AiAssistButtons::AiAssistButtons(ProduitAiAssistState& state, std::function<void()> onJobs, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("aiAssistButtons"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    assist_ = new QPushButton(this);
    assist_->setObjectName(QStringLiteral("aiAssist"));
    assist_->setMinimumHeight(46);
    assist_->setCursor(Qt::PointingHandCursor);
    // A layout inside the button holds the spinner at its left edge, while the text is still drawn
    // by the button itself.
    auto* inner = new QHBoxLayout(assist_);
    inner->setContentsMargins(14, 0, 0, 0);
    spinner_ = new Spinner(18, 2, Qt::white, assist_);
    inner->addWidget(spinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inner->addStretch(1);
    // A click handler cannot wait for the coroutine, so it runs in the background and a failure
    // goes to the log instead of being lost.
    connect(assist_, &QPushButton::clicked, this, [this] {
        runInBackground(state_.showAssistSheet(), logBackgroundFailure(QStringLiteral("product assistant")));
    });
    l->addWidget(assist_);
    auto* jobs = new QPushButton(Icons::icon(QStringLiteral("history"), Theme::brand, 20), T("product_ai_jobs"), this);
    jobs->setObjectName(QStringLiteral("aiJobs"));
    jobs->setMinimumHeight(44);
    jobs->setCursor(Qt::PointingHandCursor);
    Theme::setLook(jobs, "bordered light inline");
    Theme::setTone(jobs, Theme::Tone::brand);
    connect(jobs, &QPushButton::clicked, this, [onJobs] {
        // Calling an empty std::function throws, hence the test.
        if (onJobs) onJobs();
    });
    l->addWidget(jobs);
    connect(&state_, &ProduitAiAssistState::changed, this, &AiAssistButtons::refresh);
    // The signal reports later changes only; this call gives the button its first text, icon and
    // look, also when a run is already under way.
    refresh();
}

// Icon and spinner take turns: while busy the icon is emptied and the spinner shown, and the
// button is disabled so that a second run cannot be started from it.
void AiAssistButtons::refresh() {
    const bool busy = state_.busy();
    assist_->setEnabled(!busy);
    spinner_->setVisible(busy);
    assist_->setIcon(busy ? QIcon() : Icons::icon(QStringLiteral("auto_awesome"), Qt::white, 20));
    assist_->setText(busy ? T("product_ai_processing") : T("product_ai_assist"));
    Theme::setLook(assist_, busy ? "primary inline snugPad waiting" : "primary inline snugPad");
}

namespace AiAssistSheets {

// Returns as soon as the sheet is open, without waiting for an answer. out is shared because the
// click handler writes to it long after this function has returned.
BottomSheet* openOptionsSheet(bool hasPicture, QWidget* host, std::shared_ptr<std::optional<AiAssistOptions>> out) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("aiOptionsSheet"));
    sheet->setMaxPanelWidth(560);
    QWidget* panel = sheet->panel();
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 10, 20, 20);
    l->setSpacing(12);
    auto* grip = new QWidget(panel);
    grip->setFixedSize(40, 4);
    Theme::setLook(grip, "handle");
    l->addWidget(grip, 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(Icons::label(QStringLiteral("auto_awesome"), Theme::brand, 26, panel));
    auto* title = new QLabel(T("product_ai_assist"), panel);
    Theme::setLook(title, "title");
    head->addWidget(title, 1);
    l->addLayout(head);
    auto* hint = new QLabel(T(hasPicture ? "product_ai_assist_hint_with_image" : "product_ai_assist_hint_without_image"), panel);
    hint->setObjectName(QStringLiteral("aiOptionsHint"));
    hint->setWordWrap(true);
    Theme::setLook(hint, "infoBox");
    const int pad = Theme::tokens().spacing.base;
    hint->setContentsMargins(pad, pad, pad, pad);
    l->addWidget(hint);
    // The label wraps beside its switch: the texts are long for a phone.
    const auto option = [&](const QString& text, const char* name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* caption = new QLabel(text, panel);
        caption->setWordWrap(true);
        Theme::setText(caption, Theme::tokens().type.body, 600, Theme::Tone::ink);
        row->addWidget(caption, 1);
        auto* sw = new SwitchButton(QString(), panel);
        sw->setObjectName(QString::fromLatin1(name));
        // Both options start switched on, so the run button is right from the start and sync need
        // not be called here.
        sw->setChecked(true);
        row->addWidget(sw, 0, Qt::AlignVCenter);
        l->addLayout(row);
        return sw;
    };
    auto* analyze = option(T("product_ai_analyze_fields"), "aiAnalyzeFields");
    auto* image = option(T(hasPicture ? "product_ai_enhance_image" : "product_ai_generate_image"), "aiGenerateImage");
    auto* run = new QPushButton(Icons::icon(QStringLiteral("auto_awesome"), Qt::white, 20), T("product_ai_run"), panel);
    run->setObjectName(QStringLiteral("aiRun"));
    run->setMinimumHeight(48);
    run->setCursor(Qt::PointingHandCursor);
    Theme::setLook(run, "primary greysOut");
    l->addWidget(run);
    // A run with nothing to do cannot be asked for: switching off both options disables the
    // button, and either one enables it again.
    const auto sync = [run, analyze, image] { run->setEnabled(analyze->isChecked() || image->isChecked()); };
    QObject::connect(analyze, &SwitchButton::toggled, run, sync);
    QObject::connect(image, &SwitchButton::toggled, run, sync);
    QObject::connect(run, &QPushButton::clicked, sheet, [sheet, analyze, image, out] {
        *out = AiAssistOptions{analyze->isChecked(), image->isChecked()};
        // Closes after out is filled, since closing is what lets askOptions() go on and read it.
        sheet->close(true);
    });
    sheet->open();
    return sheet;
}

// The sheet's own result is ignored; out alone tells the cases apart. It is still empty when the
// sheet was dismissed, and holds the two switches after a run, for example analysis on and picture
// off.
QCoro::Task<std::optional<AiAssistOptions>> askOptions(bool hasPicture, QWidget* host) {
    auto out = std::make_shared<std::optional<AiAssistOptions>>();
    BottomSheet* sheet = openOptionsSheet(hasPicture, host, out);
    co_await sheet->result();
    co_return *out;
}

}  // namespace AiAssistSheets
