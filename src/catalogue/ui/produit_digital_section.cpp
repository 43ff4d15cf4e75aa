/*
 * Draws the delivery part of the product form and redraws it whole whenever its state changes.
 * Each field is filled from the state and reports edits back to it; the state's change signal then
 * queues a rebuild, which throws the old body away and builds the fields that fit the current
 * delivery type and mode. Nothing is kept in the widgets across a rebuild, so a value must be in
 * the state to survive one. File picking and the keys page are also started through the state,
 * whose messages come back as toasts.
 */
#include "catalogue/ui/produit_digital_section.h"

#include "catalogue/digital_produit_service.h"
#include "catalogue/formation_keys.h"
#include "catalogue/asset_digital_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The sides are zero, but 6 pixels remain above and below, so two fields stacked in a column
// without spacing stand 12 pixels apart.
QMargins noPadding() { return QMargins(0, 6, 0, 6); }

// A file name cut with an ellipsis to the width it gets, whole in its tooltip.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString text) : full_(std::move(text)) {
        setToolTip(full_);
        setMinimumWidth(40);
        // With the Ignored policy the layout disregards the width of the text. Otherwise the
        // shortened text set on each resize would feed back into the width the label is given.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // Cuts from the full name, never from the text on display, so a label that grows again
        // gets its letters back. The middle is dropped, which keeps both the start of the name and
        // its extension readable.
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width()));
    }

private:
    QString full_;
};

QLabel* hint(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    Theme::setLook(l, "hint");
    return l;
}

QWidget* numberField(FormState& form, const QString& label, const QString& name, const QString& initial,
                     std::function<void(const QString&)> onChanged) {
    MakeForm::TextFieldOptions o;
    o.number = true;
    o.initialValue = initial;
    o.onChanged = std::move(onChanged);
    o.padding = noPadding();
    return MakeForm::textField(form, label, name, o);
}

// Like numberField but for free text, where lines goes to the form kit as the field's line limit:
// the callers pass 1 for addresses and 2 or 3 for instructions.
QWidget* plainField(FormState& form, const QString& label, const QString& name, const QString& initial, int lines,
                    std::function<void(const QString&)> onChanged) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.maxLine = lines;
    o.onChanged = std::move(onChanged);
    o.padding = noPadding();
    return MakeForm::textField(form, label, name, o);
}

// A button with a small spinner in place of its icon while busy.
QWidget* busyButton(const QString& icon, const QString& text, bool busy, bool primary, std::function<void()> onPressed) {
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("digital_action_button"));
    b->setCursor(Qt::PointingHandCursor);
    // A busy button is disabled, so a second press cannot start the same work while the first is
    // running. It leaves this condition only when a rebuild replaces it with a new button.
    b->setEnabled(!busy);
    if (primary) Theme::setLook(b, "primary");
    if (busy) {
        auto* spin = new Spinner(18, 2, primary ? QColor(Qt::white) : Theme::brand, b);
        auto* row = new QHBoxLayout(b);
        row->setContentsMargins(14, 0, 0, 0);
        row->addWidget(spin, 0, Qt::AlignVCenter | Qt::AlignLeft);
        row->addStretch();
    } else {
        b->setIcon(Icons::icon(icon, primary ? QColor(Qt::white) : Theme::brand, 20));
    }
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onPressed)] { cb(); });
    return b;
}
}  // namespace

// Everything is moved into the state, which is the sole holder of the product data here. The first
// rebuild is called directly rather than queued, so the section already has its fields when the
// editor lays it out.
ProduitDigitalSection::ProduitDigitalSection(CatalogueSources sources, Boutique shop, std::optional<Produit> produit,
                                             std::optional<QString> entrepriseId,
                                             ProduitDigitalSectionState::TypeCallback onType, Navigator& nav, ToastCenter& toasts,
                                             FilePicker& picker, QWidget* parent)
    : QWidget(parent), toasts_(toasts) {
    state_ = new ProduitDigitalSectionState(std::move(sources), std::move(shop), std::move(produit), std::move(entrepriseId),
                                            std::move(onType), picker, nav, this);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(state_, &ProduitDigitalSectionState::changed, this, &ProduitDigitalSection::scheduleRebuild);
    connect(state_, &ProduitDigitalSectionState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    rebuild();
}

// The state is a child and would be deleted anyway, but only by the base class destructor, when
// this class's part is already gone. Deleting it here lets it end while the section is still
// whole; a deleted child leaves its parent's list, so it is not deleted twice.
ProduitDigitalSection::~ProduitDigitalSection() { delete state_; }

void ProduitDigitalSection::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (firstShown_) return;
    firstShown_ = true;
    // The zero timer lets the show event finish before the state is told. The state is the
    // receiver, so the call is dropped if it is deleted first.
    QTimer::singleShot(0, state_, &ProduitDigitalSectionState::firstFrameShown);
}

void ProduitDigitalSection::scheduleRebuild() {
    // A choice in a drop-down changes the state from inside the drop-down's own signal.
    if (rebuildQueued_) return;
    // Several changes in one turn of the event loop give one rebuild: if a setter signals three
    // times, the first queues the timer and the other two return above. The flag is cleared before
    // rebuild runs, so a change raised during the rebuild queues another instead of being lost.
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        rebuild();
    });
}

// Builds a new body from the state: the type field in all cases, the other settings only for a
// digital product. The look of the fields is set at the end, in one pass over the finished body,
// so a field added to any of the helpers is covered without more work.
void ProduitDigitalSection::rebuild() {
    // The old body is null on the constructor's call. Later it is handed to deleteLater, so that
    // its widgets are destroyed from the event loop and not in the midst of this call.
    if (body_) body_->deleteLater();
    body_ = new QWidget(this);
    // The form registry is a child of the body, so it goes together with the fields made through
    // it and no rebuild meets entries of the one before.
    auto* form = new FormState(body_);
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(typeField(*form));
    const ProduitDigitalSectionState& s = *state_;
    if (s.typeLivraison() == LivraisonTypes::service) col->addWidget(hint(::tr("digital_type_service_hint")));
    if (s.isDigital()) {
        auto* title = new QLabel(::tr("digital_product_section_title"));
        Theme::setLook(title, "groupTitle");
        col->addWidget(title);
        MakeForm::ComboOptions mo;
        mo.initialValue = s.mode();
        mo.padding = noPadding();
        mo.onChanged = [this](const QVariant& v) { state_->setMode(v.toString()); };
        col->addWidget(MakeForm::comboBox(*form, ::tr("digital_mode_livraison"),
                                          {{DigitalModes::fichier, ::tr("digital_mode_fichier")},
                                           {DigitalModes::formation, ::tr("digital_mode_formation")},
                                           {DigitalModes::cle, ::tr("digital_mode_cle")}},
                                          QStringLiteral("mode_livraison_digital"), mo));
        auto* limits = new QWidget;
        auto* row = new QHBoxLayout(limits);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // Both limits pass on the text as typed, with no conversion here; the state receives
        // half-typed and empty input too.
        row->addWidget(numberField(*form, ::tr("digital_max_downloads"), ProduitKeys::digitalMaxDownloads,
                                   QString::number(s.maxDownloads()),
                                   [this](const QString& t) { state_->setMaxDownloadsText(t); }));
        row->addWidget(numberField(*form, ::tr("digital_expiration_days"), ProduitKeys::digitalExpirationJours,
                                   QString::number(s.expirationJours()),
                                   [this](const QString& t) { state_->setExpirationText(t); }));
        col->addWidget(limits);
        // The last branch takes every mode other than the first two, so a mode added to the
        // drop-down shows the key settings until it gets a branch of its own.
        if (s.mode() == DigitalModes::fichier) col->addWidget(fileSettings(*form));
        else if (s.mode() == DigitalModes::formation) col->addWidget(courseSettings(*form));
        else col->addWidget(keySettings(*form));
    }
    // The section sits in the editor's white card: fields take the pale, bordered look.
    for (QLineEdit* e : body_->findChildren<QLineEdit*>())
        if (!e->isReadOnly()) Theme::setLook(e, "module");
    for (QComboBox* c : body_->findChildren<QComboBox*>()) Theme::setLook(c, "module");
    for (QPlainTextEdit* e : body_->findChildren<QPlainTextEdit*>())
        Theme::setLook(e, "pale");
    layout_->addWidget(body_);
}

// Gives a drop-down of the allowed types, or a plain read-only field when the state says there is
// no choice to make. The read-only case shows the first allowed type, so the list must not be
// empty then.
QWidget* ProduitDigitalSection::typeField(FormState& form) {
    const ProduitDigitalSectionState& s = *state_;
    const QString label = ::tr("digital_type_livraison");
    if (s.typeReadOnly()) {
        auto* edit = new QLineEdit(::tr(ProduitDigitalSectionState::typeLabelKey(s.allowedTypes().first())));
        edit->setObjectName(QStringLiteral("type_livraison"));
        edit->setReadOnly(true);
        // This look stays because the styling pass in rebuild skips read-only line edits.
        Theme::setLook(edit, "pale");
        auto* box = new FieldBox(label, edit);
        auto* wrapper = new QWidget;
        auto* l = new QVBoxLayout(wrapper);
        // The box is wrapped to give it the same vertical margins that the drop-down asks for, so
        // the section does not shift between the two forms.
        l->setContentsMargins(noPadding());
        l->addWidget(box);
        return wrapper;
    }
    QList<MakeForm::ComboItem> items;
    // Each item pairs the stored type with its translated label; onChanged gets the stored one, so
    // the state never depends on the language.
    for (const QString& t : s.allowedTypes()) items.append({t, ::tr(ProduitDigitalSectionState::typeLabelKey(t))});
    MakeForm::ComboOptions o;
    o.initialValue = s.typeLivraison();
    o.padding = noPadding();
    o.onChanged = [this](const QVariant& v) { state_->setTypeLivraison(v.toString()); };
    return MakeForm::comboBox(form, label, items, ProduitKeys::typeLivraison, o);
}

// One tile for both uploaded and waiting files; the caller tells them apart by icon, colour and
// size text. The name column has the only stretch, so it takes the width left by the icon and the
// 36 pixel button, and the name is shortened when that is too little.
QWidget* ProduitDigitalSection::fileRow(const QString& icon, const QColor& color, const QString& name,
                                        const QString& size, std::function<void()> onRemove) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("digitalFileRow"));
    card->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(card, "outlinedTile");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(Icons::label(icon, color, 20));
    // Name above its size, so that a phone still shows most of the name.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nameLabel = new ElidedLabel(name);
    nameLabel->setObjectName(QStringLiteral("digitalFileName"));
    Theme::setText(nameLabel, Theme::tokens().type.body, 600, Theme::Tone::ink);
    texts->addWidget(nameLabel);
    auto* sizeLabel = new QLabel(size);
    Theme::setLook(sizeLabel, "note");
    texts->addWidget(sizeLabel);
    row->addLayout(texts, 1);
    auto* remove = new QToolButton;
    Theme::setLook(remove, "icon");
    remove->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20));
    remove->setIconSize(QSize(20, 20));
    remove->setFixedSize(36, 36);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, [cb = std::move(onRemove)] { cb(); });
    row->addWidget(remove);
    return card;
}

// Lists the uploaded files first, then the ones still waiting, then the upload button and the
// watermark switch. These controls are not entered in the form registry, hence the unnamed
// parameter; they speak to the state directly.
QWidget* ProduitDigitalSection::fileSettings(FormState&) {
    const ProduitDigitalSectionState& s = *state_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(6);
    if (!s.hasProductId()) col->addWidget(hint(::tr("digital_upload_staged_hint")));
    // The remove callbacks here and in the next loop hold a position, not a file. Once entry 1 of
    // three is removed, the former entry 2 answers to 1, so a change to either list has to signal
    // a rebuild for the rows to get their new positions.
    for (int i = 0; i < int(s.assets().size()); ++i) {
        const docdb::Map& a = s.assets()[size_t(i)];
        col->addWidget(fileRow(QStringLiteral("check_circle"), Theme::brand, a.value(AssetDigitalKeys::nom).toString(),
                               ProduitLivraison::formatFileSize(a.value(QStringLiteral("taille_octets")).toInt()),
                               [this, i] { state_->removeAsset(i); }));
    }
    for (int i = 0; i < int(s.pending().size()); ++i) {
        const PendingDigitalFile& f = s.pending()[size_t(i)];
        col->addWidget(fileRow(QStringLiteral("schedule"), Theme::orange, f.name,
                               ProduitLivraison::formatFileSize(f.size) + QStringLiteral(" · ") +
                                   ::tr("digital_upload_pending_label"),
                               [this, i] { state_->removePending(i); }));
    }
    // Picking runs as a background task, since the click handler cannot wait for it. The spinner
    // appears when the state reports busy and the section is rebuilt.
    col->addWidget(busyButton(QStringLiteral("file_upload"), ::tr("digital_upload_file"), s.busy(), false,
                              [this] { runInBackground(state_->pickAsset()); }));
    // The label wraps on a phone; the kit's switch would cut it.
    auto* wm = new QWidget;
    auto* wmRow = new QHBoxLayout(wm);
    wmRow->setContentsMargins(4, 6, 0, 6);
    auto* wmLabel = new QLabel(::tr("digital_watermark"));
    wmLabel->setWordWrap(true);
    Theme::setText(wmLabel, Theme::tokens().type.control, 600, Theme::Tone::ink);
    wmRow->addWidget(wmLabel, 1);
    auto* sw = new SwitchButton(QString());
    sw->setObjectName(ProduitKeys::digitalWatermark);
    // Set before the connection below, so that filling in the stored value does not come back to
    // the state as if the user had flipped the switch.
    sw->setChecked(s.watermark());
    // The width is pinned to the switch's own size, which leaves all the remaining width to the
    // label.
    sw->setFixedWidth(sw->sizeHint().width());
    connect(sw, &SwitchButton::toggled, this, [this](bool on) { state_->setWatermark(on); });
    wmRow->addWidget(sw);
    col->addWidget(wm);
    return w;
}

// The three access types share the same fields, so choosing another one changes only the value in
// the state and not which fields are built here.
QWidget* ProduitDigitalSection::courseSettings(FormState& form) {
    const ProduitDigitalSectionState& s = *state_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    MakeForm::ComboOptions o;
    o.initialValue = s.accessType();
    o.padding = noPadding();
    o.onChanged = [this](const QVariant& v) { state_->setAccessType(v.toString()); };
    col->addWidget(MakeForm::comboBox(form, ::tr("digital_formation_access_type"),
                                      {{FormationKeys::lienFixe, ::tr("digital_formation_lien_fixe")},
                                       {QStringLiteral("lien_personnel"), ::tr("digital_formation_lien_personnel")},
                                       {QStringLiteral("invitation_manuelle"), ::tr("digital_formation_invitation")}},
                                      FormationKeys::typeAcces, o));
    col->addWidget(plainField(form, ::tr("digital_formation_url"), QStringLiteral("url_acces"), s.accessUrl(), 1,
                              [this](const QString& t) { state_->setAccessUrl(t); }));
    col->addWidget(plainField(form, ::tr("digital_formation_instructions"), QStringLiteral("formation_instructions"),
                              s.courseInstructions(), 3, [this](const QString& t) { state_->setCourseInstructions(t); }));
    // A duration that is not set shows as an empty field, not as 0, which keeps the two cases
    // apart for the user.
    col->addWidget(numberField(form, ::tr("digital_formation_duration_days"), QStringLiteral("duree_acces_jours"),
                               s.accessDuration().value_or(QString()),
                               [this](const QString& t) { state_->setAccessDurationText(t); }));
    return w;
}

// Holds the activation address and the instructions shared by all keys of the product. The keys
// themselves are handled on their own page, reached by the button below when the state allows it.
QWidget* ProduitDigitalSection::keySettings(FormState& form) {
    const ProduitDigitalSectionState& s = *state_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(plainField(form, ::tr("digital_key_activation_url"), QStringLiteral("url_activation"),
                              s.activationUrl(), 1, [this](const QString& t) { state_->setActivationUrl(t); }));
    col->addWidget(plainField(form, ::tr("digital_key_instructions"), QStringLiteral("cle_instructions"),
                              s.keyInstructions(), 2, [this](const QString& t) { state_->setKeyInstructions(t); }));
    if (s.showsKeysButton()) {
        col->addSpacing(6);
        // Passed as not busy because opening a page leaves nothing to wait for, and as primary,
        // which gives the filled look and a white icon.
        col->addWidget(busyButton(QStringLiteral("vpn_key"), ::tr("digital_manage_keys"), false, true,
                                  [this] { state_->openKeysPage(); }));
    }
    return w;
}
