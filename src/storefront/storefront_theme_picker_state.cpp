/*
 * Decides which theme cards are listed and what each one shows. The state owns the model, and the
 * model keeps a reference back to it: reload() copies the list of styles, while selection and
 * accent are asked of the state whenever a view reads a row. Each change of input therefore ends
 * in a reload. A tap only emits a signal, and the selection moves when the caller sets the new id.
 */
#include "storefront/storefront_theme_picker_state.h"

#include "foundation/app_translations.h"
#include "storefront/site_web_hex_color.h"

StorefrontThemeListModel::StorefrontThemeListModel(const StorefrontThemePickerState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {}

// A flat list: rows have no children, so a valid parent has none to count.
int StorefrontThemeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant StorefrontThemeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const StorefrontStyleSpec& spec = StorefrontStyleSpec::forStyle(rows_[index.row()]);
    switch (role) {
    case Qt::DisplayRole: return StorefrontThemePickerState::cardName(spec);
    case TaglineRole: return StorefrontThemePickerState::cardTagline(spec);
    case StyleRole: return int(spec.style);
    case IdRole: return spec.id();
    case SelectedRole: return state_.isSelected(spec);
    case AccentRole: return state_.accentFor(spec);
    default: return {};
    }
}

QHash<int, QByteArray> StorefrontThemeListModel::roleNames() const {
    return {{Qt::DisplayRole, "name"}, {TaglineRole, "tagline"}, {StyleRole, "style"},
            {IdRole, "id"},            {SelectedRole, "selected"}, {AccentRole, "accent"}};
}

void StorefrontThemeListModel::reload() {
    beginResetModel();
    rows_ = state_.shownStyles();
    endResetModel();
}

StorefrontThemePickerState::StorefrontThemePickerState(QString selectedId, QString accentHex, QObject* parent)
    : QObject(parent), selectedId_(std::move(selectedId)), accentHex_(std::move(accentHex)), model_(*this) {
    // Runs in the body, when the fields that shownStyles() reads are set.
    model_.reload();
}

void StorefrontThemePickerState::setSelectedId(const QString& id) {
    if (id == selectedId_) return;
    selectedId_ = id;
    // A full reset, since the row count may change too: going from a style outside the featured
    // ones to a featured one shrinks 37 rows to 21.
    model_.reload();
}

void StorefrontThemePickerState::setAccentHex(const QString& hex) {
    if (hex == accentHex_) return;
    accentHex_ = hex;
    model_.reload();
}

bool StorefrontThemePickerState::showsAll() const {
    if (showAll_) return true;
    // Ids compare as they stand: the caller hands the stored, normalised id.
    const int i = StorefrontStyles::all().indexOf(StorefrontStyles::fromId(selectedId_));
    // The comparison rejects unknown ids, which fromId turns into aurora, so they leave the short
    // list.
    return StorefrontStyles::id(StorefrontStyle(i)) == selectedId_ && !StorefrontStyles::isFeatured(StorefrontStyle(i));
}

void StorefrontThemePickerState::showMore() {
    if (showAll_) return;
    showAll_ = true;
    model_.reload();
}

QList<StorefrontStyle> StorefrontThemePickerState::shownStyles() const {
    return showsAll() ? StorefrontStyles::all() : StorefrontStyles::featured();
}

QColor StorefrontThemePickerState::accentFor(const StorefrontStyleSpec& spec) const {
    if (const auto c = siteWebParseHexColor(accentHex_)) return *c;
    return spec.defaultAccent;
}

QString StorefrontThemePickerState::cardName(const StorefrontStyleSpec& spec) {
    const QString key = spec.labelKey();
    const QString text = AppTranslations::tr(key);
    // Getting the key itself back counts as a missing translation.
    return text == key ? spec.label : text;
}

QString StorefrontThemePickerState::cardTagline(const StorefrontStyleSpec& spec) {
    const QString key = spec.taglineKey();
    const QString text = AppTranslations::tr(key);
    return text == key ? spec.tagline : text;
}

int StorefrontThemePickerState::columnsFor(int windowWidth) { return windowWidth >= 900 ? 3 : windowWidth >= 600 ? 2 : 1; }

// Leaves selectedId_ alone until setSelectedId is called.
void StorefrontThemePickerState::select(const QString& id) { emit selected(id); }
