#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

// The character tables an ESC/POS printer prints bytes 0x80..0xFF with. A printer starts on
// PC437, which has no "°" and few French capitals, and ESC @ brings it back there: a ticket
// selects its table (ESC t n) right after each reset.
namespace EscPos {

enum class CodePage { pc437, pc858, wpc1252 };

namespace CodePages {
// Both hold the French letters, "°", "«", "»" and "€"; PC858 is the one thermal printers
// sold here carry most often.
inline constexpr CodePage standard = CodePage::pc858;

// The n of ESC t n: 0, 19, 16.
// The stored name of a page ("pc437", "pc858", "wpc1252"), its label ("PC858"), and the pages a
// printer station may be set to: those that hold the French letters, the standard first.
QString name(CodePage page);
std::optional<CodePage> fromName(const QString& name);
QString label(CodePage page);
const QList<CodePage>& offered();

int escPosNumber(CodePage page);
std::optional<CodePage> fromEscPosNumber(int n);
// What the page prints for a byte; bytes below 0x80 are ASCII, and a null QChar is a byte
// the page leaves undefined.
QChar decode(CodePage page, quint8 byte);
// The byte that prints c, else that of its fold: curly quotes to straight ones, dashes to "-",
// bullets and ellipses to ".", odd spaces to " ", a letter the page lacks to its bare letter;
// "?" for what has none.
char encode(CodePage page, QChar c);
}  // namespace CodePages

}  // namespace EscPos
