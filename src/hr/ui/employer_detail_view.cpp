/*
 * Lays out an employee's details in a scrolling column: an optional header, the contact and
 * professional sections, then the action buttons. The texts are read from the shared sheet state
 * once, in the constructor, and nothing here listens for changes, so new data needs a new view.
 * The absence, payslip and generate buttons call this class's own methods, which work on that same
 * state. Editing and deleting are callbacks from the caller, and their buttons exist only when the
 * callback is set.
 */
#include "hr/ui/employer_detail_view.h"

#include "foundation/app_translations.h"
#include "hr/employer_sheet_state.h"
#include "hr/ui/absence_history_sheet.h"
#include "hr/ui/bulletin_history_sheet.h"
#include "hr/ui/employer_avatar.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString edvTr(const QString& key) { return AppTranslations::tr(key); }

// One line of a section: its glyph, a small grey label above the value.
QWidget* edvDetailRow(const EmployerSheetState::Line& line) {
    // The row is made without a parent, so the caller must put it into a section that takes it
    // over. Its object name is built from the label key, which keeps it the same in every
    // language.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("detail_") + line.labelKey);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(Icons::label(line.icon, Theme::slate, 20, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new QLabel(edvTr(line.labelKey), row);
    label->setWordWrap(true);
    Theme::setText(label, 12, 500, Theme::Tone::slate);
    texts->addWidget(label);
    auto* value = new QLabel(line.value, row);
    value->setWordWrap(true);
    // Lets the user select and copy the value; the label above it is not selectable.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::setText(value, 14, 600, Theme::Tone::ink);
    texts->addWidget(value);
    h->addLayout(texts, 1);
    return row;
}

// onTap must not be empty: the click calls it without a test, and calling an empty std::function
// throws. The constructor therefore checks the optional actions first. The callback lives in the
// connection and is freed with the button.
QPushButton* edvAction(const QString& name, const QString& icon, const QString& key, std::function<void()> onTap, QWidget* parent) {
    auto* b = new QPushButton(Icons::icon(icon, Theme::brand, 18), edvTr(key), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "secondary");
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
    return b;
}
}  // namespace

EmployerDetailView::EmployerDetailView(std::shared_ptr<EmployerSheetState> state, QColor statusColor, ProduitImageLoader* images,
                                       ToastCenter& toasts, Actions actions, bool showProfileHeader, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), toasts_(toasts) {
    setObjectName(QStringLiteral("employerDetail"));
    // state_ is read here, not the state parameter, which was moved from in the initialiser list
    // and is now null.
    const Employer& e = state_->employee();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("employerDetailBody"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);
    // The status colour and the image loader are used in this header only. Without it the view
    // shows no photo, name, position or status chip of its own.
    if (showProfileHeader) {
        auto* head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new EmployerAvatar(e.nom, e.photo, 72, images, body));
        auto* names = new QVBoxLayout;
        names->setSpacing(4);
        auto* name = new QLabel(e.nom, body);
        name->setObjectName(QStringLiteral("employerDetailName"));
        name->setWordWrap(true);
        Theme::setText(name, 18, 700, Theme::Tone::ink);
        names->addWidget(name);
        auto* poste = new QLabel(state_->posteOrDash(), body);
        poste->setObjectName(QStringLiteral("employerDetailPoste"));
        poste->setWordWrap(true);
        Theme::setText(poste, 13, 500, Theme::Tone::slate);
        names->addWidget(poste);
        names->addWidget(ModulePageUi::statusChip(statusColor, edvTr(EmployerStatuses::labelKey(e.status))), 0, Qt::AlignLeft);
        head->addLayout(names, 1);
        v->addLayout(head);
        v->addSpacing(8);
    }
    QList<QWidget*> contact;
    for (const EmployerSheetState::Line& line : state_->contactLines()) contact << edvDetailRow(line);
    // An employee without any contact line gets a sentence here, so that the section is not an
    // empty box.
    if (contact.isEmpty()) {
        auto* none = new QLabel(edvTr(QStringLiteral("no_contact_info")));
        none->setObjectName(QStringLiteral("employerNoContact"));
        none->setWordWrap(true);
        Theme::setText(none, 13, 500, Theme::Tone::slate);
        contact << none;
    }
    QWidget* contactSection = moduleFormSection(edvTr(QStringLiteral("contact_information")), QStringLiteral("person"), contact);
    contactSection->setObjectName(QStringLiteral("employerContact"));
    v->addWidget(contactSection);
    QList<QWidget*> job;
    for (const EmployerSheetState::Line& line : state_->professionalLines()) job << edvDetailRow(line);
    QWidget* jobSection = moduleFormSection(edvTr(QStringLiteral("professional_info")), QStringLiteral("badge"), job);
    jobSection->setObjectName(QStringLiteral("employerProfessional"));
    v->addWidget(jobSection);

    auto* buttons = new QWidget(body);
    buttons->setObjectName(QStringLiteral("employerDetailActions"));
    // A flow layout moves buttons to the next line when the width runs out, which matters because
    // the horizontal scroll bar is off and their number varies from three to five.
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Capturing this is sound because the buttons are descendants of the view and cannot be
    // clicked once it is destroyed.
    flow->addWidget(edvAction(QStringLiteral("employerAbsences"), QStringLiteral("event"), QStringLiteral("absences"),
                              [this] { openAbsences(); }, buttons));
    flow->addWidget(edvAction(QStringLiteral("employerPayslips"), QStringLiteral("receipt_long"), QStringLiteral("payslips"),
                              [this] { openBulletins(); }, buttons));
    flow->addWidget(edvAction(QStringLiteral("employerGenerate"), QStringLiteral("request_quote"), QStringLiteral("generate_payslip"),
                              [this] { generate(); }, buttons));
    if (actions.edit) flow->addWidget(edvAction(QStringLiteral("employerEdit"), QStringLiteral("edit"), QStringLiteral("edit"), actions.edit, buttons));
    if (actions.remove) {
        QPushButton* b = edvAction(QStringLiteral("employerDelete"), QStringLiteral("delete"), QStringLiteral("delete"), actions.remove, buttons);
        // edvAction tints its glyph in the brand colour, so the red one has to be set afterwards.
        b->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 18));
        flow->addWidget(b);
    }
    v->addWidget(buttons);
    // Takes up spare height when the window is taller than the content, which keeps the sections
    // at the top instead of spreading them out.
    v->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("employerDetailScroll"));
    // The body follows the viewport's width, so long texts wrap instead of running out of sight
    // with the horizontal bar switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the body, which was created without a parent. It is
    // handed over last, once its layout is complete.
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// window() is asked at the click, not in the constructor, because the view may be placed in its
// window only after it is built. The sheet receives the shared pointer, so it works on this view's
// state and not on a copy.
void EmployerDetailView::openAbsences() { AbsenceHistorySheet::open(window(), state_, toasts_); }

void EmployerDetailView::openBulletins() { BulletinHistorySheet::open(window(), state_, toasts_); }

void EmployerDetailView::generate() {
    // The answer is a translation key, empty when nothing was refused. Only a refusal is shown
    // from here, translated first; otherwise this method stays silent.
    const QString refused = state_->generateBulletin();
    if (!refused.isEmpty()) MakeForm::errorMessage(toasts_, edvTr(refused), edvTr(QStringLiteral("error")));
}
