/*
 * Joins a country button and a number edit into one phone input, backed by a country list built
 * from libphonenumber and ICU. PhoneFieldState waits for the detector and emits countryKnown once;
 * until then the edit is disabled and shows a spinner. Typing goes from the edit to the state,
 * which adds the country and emits changed, and the widget hands that to the caller's callback. A
 * pick in the sheet sets the country on the state and redraws the button directly.
 */
#include "ui/phone_field.h"

#include "foundation/app_translations.h"
#include "foundation/country_detector.h"
#include "foundation/phone_number.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QCollator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace PhoneCountries {

namespace {
// Asks ICU for the French display name of a locale made of the region alone, so "GN" gives
// "Guinée". When ICU returns nothing the code itself is the name, which keeps the entry visible
// and searchable.
QString frenchName(const QString& iso) {
    icu::UnicodeString out;
    icu::Locale(nullptr, iso.toLatin1().constData()).getDisplayCountry(icu::Locale("fr"), out);
    std::string s;
    out.toUTF8String(s);
    return s.empty() ? iso : QString::fromStdString(s);
}
// Decomposing splits "é" into "e" and a combining accent; dropping the nonspacing marks and
// lowering the case turns "Guinée" into "guinee". Both sides of a comparison must pass through
// here.
QString folded(const QString& s) {
    QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toLower();
}
}  // namespace

const QList<PhoneCountry>& all() {
    // Built at the first call and kept for the whole run, so the sort and the ICU lookups are paid
    // once and the returned reference stays valid.
    static const QList<PhoneCountry> list = [] {
        QList<PhoneCountry> l;
        const auto* util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
        std::set<std::string> regions;
        util->GetSupportedRegions(&regions);
        for (const std::string& r : regions) {
            const QString iso = QString::fromStdString(r);
            l.append({iso, frenchName(iso), QStringLiteral("+%1").arg(util->GetCountryCodeForRegion(r))});
        }
        // Plain string comparison would put "Égypte" after the names in Z; the French collator
        // files it among those in E.
        QCollator fr(QLocale(QLocale::French));
        std::sort(l.begin(), l.end(), [&fr](const PhoneCountry& a, const PhoneCountry& b) { return fr.compare(a.nameFr, b.nameFr) < 0; });
        return l;
    }();
    return list;
}

// Compares the code exactly, case included; an empty or unknown code gives nullopt, which callers
// treat as no country yet.
std::optional<PhoneCountry> find(const QString& iso) {
    for (const PhoneCountry& c : all())
        if (c.iso == iso) return c;
    return std::nullopt;
}

// A name or dial code may match in part, but the region code must match whole: "22" finds "+224",
// and "gn" finds GN by its code, besides names that contain these letters. Blank text returns the
// full list.
QList<PhoneCountry> search(const QString& text) {
    const QString q = folded(text.trimmed());
    if (q.isEmpty()) return all();
    QList<PhoneCountry> out;
    for (const PhoneCountry& c : all())
        if (folded(c.nameFr).contains(q) || c.iso.toLower() == q || c.dialCode.contains(q)) out << c;
    return out;
}

QString nationalPart(const QString& initialValue, const QString& iso) {
    const auto c = find(iso);
    QString v = initialValue.trimmed();
    if (!c) return v;
    // With GN, "+224 620000000" becomes "620000000".
    if (v.startsWith(c->dialCode)) return v.mid(c->dialCode.size()).trimmed();
    const QString bare = c->dialCode.mid(1);
    // Without the plus, the leading digits may belong to the national number, so they are cut only
    // if more than six characters follow. "224620000000" has 12, above 3 + 6, and loses its
    // prefix; "224123456" has just 9 and stays whole.
    if (v.startsWith(bare) && v.size() > bare.size() + 6) return v.mid(bare.size()).trimmed();
    return v;
}

}  // namespace PhoneCountries

PhoneFieldState::PhoneFieldState(QString initialValue, CountryDetector& detector, QObject* parent)
    : QObject(parent), initial_(std::move(initialValue)) {
    // A number stored with its country code is of that country, wherever the device is.
    const QString own = initial_.trimmed().startsWith(QLatin1Char('+')) ? PhoneNumbers::regionOf(initial_, QString()) : QString();
    // Delivered on the next turn even when known, so the field builds once in its waiting look.
    detector.getCountry(this, [this, own](const QString& iso) {
        // The test for country_ runs inside the queued call, so a country set in the meantime is
        // not overwritten. A region read from the stored number wins over the detected one.
        QMetaObject::invokeMethod(this, [this, iso, own] {
            if (!country_) setCountry(own.isEmpty() ? iso : own);
        }, Qt::QueuedConnection);
    });
}

// Announces only the first country; later changes are silent, so whoever makes them has to refresh
// the display, as openPicker does.
void PhoneFieldState::setCountry(const QString& iso) {
    const bool first = !country_;
    country_ = iso;
    if (first) emit countryKnown(iso);
}

QString PhoneFieldState::initialNational() const {
    return country_ ? PhoneCountries::nationalPart(initial_, *country_) : initial_;
}

// Before the country is known both codes are empty; the national text is passed on exactly as
// given.
PhoneNumber PhoneFieldState::numberFor(const QString& national) const {
    const QString iso = country_.value_or(QString());
    const auto c = PhoneCountries::find(iso);
    return {iso, c ? c->dialCode : QString(), national};
}

void PhoneFieldState::setNumber(const QString& national) { emit changed(numberFor(national)); }

PhoneField::PhoneField(const QString& label, std::function<void(const PhoneNumber&)> onChanged, const QString& initialValue,
                       const QString& prefixIcon, CountryDetector& detector, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    state_ = new PhoneFieldState(initialValue, detector, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    countryButton_ = new QPushButton(this);
    countryButton_->setObjectName(QStringLiteral("countryButton"));
    countryButton_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(countryButton_, "countryPicker");
    countryButton_->setIcon(Icons::icon(QStringLiteral("arrow_drop_down"), Theme::slate, 24));
    countryButton_->setIconSize(QSize(24, 24));
    countryButton_->hide();
    spinnerBox_ = new QWidget(this);
    auto* sl = new QHBoxLayout(spinnerBox_);
    sl->setContentsMargins(12, 12, 12, 12);
    sl->addWidget(new Spinner(18, 2, Theme::brand, spinnerBox_));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("phoneNumber"));
    FieldLook::decorate(edit_, label, prefixIcon);
    edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    edit_->setEnabled(false);
    edit_->setText(initialValue);
    // The left margin keeps the text clear of the spinner, which sits inside the edit: 12 of
    // padding plus 18 of spinner end at 30, leaving 4 before the text at 34.
    edit_->setTextMargins(34, 0, 0, 0);
    spinnerBox_->setParent(edit_);
    spinnerBox_->move(0, 2);
    row->addWidget(countryButton_);
    row->addWidget(edit_, 1);
    connect(state_, &PhoneFieldState::countryKnown, this, &PhoneField::showCountry);
    // textEdited fires for the user's edits and not for setText, so filling in the initial value
    // or stripping its prefix does not call onChanged.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->setNumber(t); });
    connect(state_, &PhoneFieldState::changed, this, [this](const PhoneNumber& n) {
        if (onChanged_) onChanged_(n);
    });
    connect(countryButton_, &QPushButton::clicked, this, &PhoneField::openPicker);
}

// Runs when the first country arrives and again after each pick, so everything here must bear
// repeating. A region missing from the list shows its bare code.
void PhoneField::showCountry() {
    const QString iso = state_->country().value_or(QString());
    const auto c = PhoneCountries::find(iso);
    countryButton_->setText(c ? QStringLiteral("%1  %2").arg(c->iso, c->dialCode) : iso);
    countryButton_->setToolTip(c ? c->nameFr : iso);
    countryButton_->show();
    spinnerBox_->hide();
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->setEnabled(true);
    // An untouched field is filled again with the initial value cut for the current country,
    // replacing the raw text from the constructor. Once the user has typed, isModified is true and
    // a change of country leaves the number alone.
    if (edit_->text() == state_->initialNational() || !edit_->isModified()) edit_->setText(state_->initialNational());
}

void PhoneField::openPicker() {
    auto* sheet = new BottomSheet(this, 0.8, BottomSheet::Height::Exact);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 4, 16, 12);
    bl->setSpacing(10);
    auto* search = new QLineEdit;
    FieldLook::decorate(search, AppTranslations::tr(QStringLiteral("search_country")), QStringLiteral("search"), QString(),
                        FieldBox::Look::Module);
    auto* list = new QListWidget;
    Theme::setLook(list, "countryList");
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Captures the list by value because the connection below keeps using this lambda after
    // openPicker has returned.
    auto fill = [list](const QString& text) {
        list->clear();
        for (const PhoneCountry& c : PhoneCountries::search(text)) {
            // Passing the list to the constructor appends the item and gives the list ownership,
            // so clear() deletes it on the next fill. The code travels in UserRole, as the visible
            // text lacks it.
            auto* it = new QListWidgetItem(QStringLiteral("%1   (%2)").arg(c.nameFr, c.dialCode), list);
            it->setData(Qt::UserRole, c.iso);
        }
    };
    fill(QString());
    bl->addWidget(search);
    bl->addWidget(list, 1);
    l->addWidget(body, 1);
    connect(search, &QLineEdit::textChanged, list, fill);
    connect(list, &QListWidget::itemClicked, sheet, [this, sheet](QListWidgetItem* it) {
        // Changing the country alone does not call on-changed; the next edit of the number does.
        state_->setCountry(it->data(Qt::UserRole).toString());
        showCountry();
        sheet->close();
    });
    sheet->open();
    // The user opened the list to look a country up: the search takes what is typed at once.
    QTimer::singleShot(0, search, [search] { search->setFocus(Qt::PopupFocusReason); });
}
