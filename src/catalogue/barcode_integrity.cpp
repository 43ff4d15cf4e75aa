/*
 * Reduces raw barcode text to one checked code and derives the other forms under which the same
 * article may be written. Text passes through clean, then accept, which tests check digits by
 * length; keys expands the accepted code, equivalent looks for a form shared by two codes, and
 * choose ranks the candidates of a frame after accept. These functions keep no state between
 * calls. The stabilizer does: it holds the last read and its time, and releases a code once the
 * same text comes twice running within the window.
 */
#include "catalogue/barcode_integrity.h"

#include <QRegularExpression>

namespace BarcodeIntegrity {

namespace {
// Matches three characters, such as "]E0", which is why clean drops exactly three.
const QRegularExpression& aimPrefix() {
    static const QRegularExpression re(QStringLiteral("^\\][A-Za-z]\\d"));
    return re;
}

// Accepts ASCII digits alone, because digitAt subtracts '0' and would give nonsense for the digits
// of other scripts. Empty text is not a number.
bool isDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int digitAt(const QString& s, int i) { return s.at(i).unicode() - '0'; }

// GS1 check digit over twelve digits, weights 1 and 3 from the first.
int gs1Check(const QString& twelve) {
    // For 978030640615 the weighted sum is 93, so the check digit is 7. The outer modulo turns 10
    // into 0 when the sum is a multiple of ten.
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += digitAt(twelve, i) * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

bool isControl(char16_t c) { return c <= 0x1F || c == 0x7F; }
bool isZeroWidth(char16_t c) { return (c >= 0x200B && c <= 0x200D) || c == 0xFEFF; }
}  // namespace

QString clean(const QString& raw) {
    QString s = raw.trimmed();
    if (s.isEmpty()) return s;
    // Invisible characters go first: one standing before the symbology prefix or a star would stop
    // the anchored tests below from matching. The second trim removes spaces they were shielding.
    QString kept;
    kept.reserve(s.size());
    for (QChar c : s)
        if (!isControl(c.unicode()) && !isZeroWidth(c.unicode())) kept.append(c);
    s = kept.trimmed();
    if (aimPrefix().match(s).hasMatch()) s = s.mid(3);
    // Runs after the prefix is gone, so "]A0*ABC*" gives "ABC". The size test keeps a lone "*"
    // from counting as both its own start and end.
    if (s.size() > 1 && s.startsWith(QLatin1Char('*')) && s.endsWith(QLatin1Char('*'))) s = s.mid(1, s.size() - 2);
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!c.isSpace() && c != QLatin1Char('-')) out.append(c);
    return out.trimmed();
}

bool isValid13(const QString& text) {
    if (text.size() != 13 || !isDigits(text)) return false;
    return digitAt(text, 12) == gs1Check(text.left(12));
}

std::optional<QString> accept(const QString& raw) {
    const QString code = clean(raw);
    if (code.isEmpty()) return std::nullopt;
    // Text with a letter or sign has no check digit tested here and passes as cleaned.
    if (!isDigits(code)) return code;
    switch (code.size()) {
    case 8:
        // Five zeros in front put the first of the eight digits on weight 3 and leave the last as
        // check digit: 96385074 sums to 86, which gives 4.
        return isValid13(QStringLiteral("00000") + code) ? std::optional(code) : std::nullopt;
    case 12:
        return isValid13(QLatin1Char('0') + code) ? std::optional(code) : std::nullopt;
    case 13:
        return isValid13(code) ? std::optional(code) : std::nullopt;
    case 14: {
        // The first digit is dropped and the other thirteen must pass by themselves:
        // 04006381333931 comes out as 4006381333931.
        const QString rest = code.mid(1);
        return isValid13(rest) ? std::optional(rest) : std::nullopt;
    }
    default:
        // Other lengths pass unchecked, ten digits included; keys tests those as ISBN-10 later.
        return code;
    }
}

bool isbn10Valid(const QString& text) {
    if (text.size() != 10) return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const QChar c = text.at(i);
        int v;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            v = c.unicode() - '0';
        else if (i == 9 && (c == QLatin1Char('X') || c == QLatin1Char('x')))
            v = 10;
        else
            return false;
        // Weights fall from 10 to 1: 0306406152 sums to 132, a multiple of 11. An X is worth 10
        // and is allowed in the last place only.
        sum += v * (10 - i);
    }
    return sum % 11 == 0;
}

std::optional<QString> ean13FromIsbn10(const QString& isbn10) {
    if (!isbn10Valid(isbn10)) return std::nullopt;
    // The old check digit is dropped and recomputed, since the two schemes differ: 0306406152
    // becomes 9780306406157.
    const QString twelve = QStringLiteral("978") + isbn10.left(9);
    return twelve + QString::number(gs1Check(twelve));
}

std::optional<QString> isbn10FromEan13(const QString& ean13) {
    if (ean13.size() != 13 || !ean13.startsWith(QStringLiteral("978"))) return std::nullopt;
    const QString nine = ean13.mid(3, 9);
    if (!isDigits(nine)) return std::nullopt;
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += digitAt(nine, i) * (10 - i);
    // For 030640615 the sum is 130, remainder 9, so the check is 2. The outer modulo turns 11 into
    // 0, and 10 is written X.
    const int check = (11 - sum % 11) % 11;
    const QString out = nine + (check == 10 ? QStringLiteral("X") : QString::number(check));
    return isbn10Valid(out) ? std::optional(out) : std::nullopt;
}

QStringList keys(const QString& raw) {
    const std::optional<QString> accepted = accept(raw);
    if (!accepted || accepted->isEmpty()) return {};
    const QString& code = *accepted;
    QStringList out{code};
    if (!isDigits(code)) return out;
    const auto add = [&out](const QString& k) {
        if (!out.contains(k)) out.append(k);
    };
    if (code.size() == 12 && isValid13(QLatin1Char('0') + code)) add(QLatin1Char('0') + code);
    if (code.size() == 13 && code.startsWith(QLatin1Char('0')) && isValid13(code)) add(code.mid(1));
    if (code.size() == 13 && (code.startsWith(QStringLiteral("978")) || code.startsWith(QStringLiteral("979"))) &&
        isValid13(code)) {
        // A 979 code gets no extra key here, as the conversion handles 978 alone.
        if (const auto isbn = isbn10FromEan13(code)) add(*isbn);
    }
    if (code.size() == 10 && isbn10Valid(code)) {
        if (const auto ean = ean13FromIsbn10(code)) add(*ean);
    }
    return out;
}

bool equivalent(const QString& a, const QString& b) {
    const QStringList ka = keys(a);
    if (ka.isEmpty()) return false;
    const QStringList kb = keys(b);
    for (const QString& k : ka)
        if (kb.contains(k)) return true;
    return false;
}

std::optional<QString> choose(const std::vector<BarcodeCandidate>& candidates) {
    std::optional<QString> best;
    double bestScore = -1;
    for (const BarcodeCandidate& c : candidates) {
        if (c.skip) continue;
        const std::optional<QString> code = accept(c.raw);
        if (!code) continue;
        int cls = 1;
        if (isDigits(*code) && (code->size() == 12 || code->size() == 13))
            cls = 3;
        else if (isDigits(*code) && code->size() == 8)
            cls = 2;
        // The class outweighs the area while areas differ by less than a million: a 13-digit code
        // of area 500 scores 3000500, a text code of area 20000 scores 1020000. On a tie the
        // earlier candidate stays.
        const double score = cls * 1000000.0 + c.area;
        if (score > bestScore) {
            bestScore = score;
            best = code;
        }
    }
    return best;
}

}  // namespace BarcodeIntegrity

std::optional<QString> BarcodeReadStabilizer::push(const std::optional<QString>& code) {
    // A frame without a code leaves the remembered read in place, so a missed frame between two
    // reads does not cancel the confirmation.
    if (!code || code->isEmpty()) return std::nullopt;
    const QDateTime now = clock_.now();
    const bool confirms =
        lastCode_ && *lastCode_ == *code && lastAt_ && lastAt_->msecsTo(now) < kConfirmWindowMs;
    lastCode_ = code;
    lastAt_ = now;
    if (!confirms) return std::nullopt;
    // Forgetting the pair makes a third read start over, instead of releasing the code again on
    // each following frame.
    lastCode_.reset();
    lastAt_.reset();
    return code;
}
