#pragma once

#include "clock/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One code seen in a camera frame. Two-dimensional symbologies are flagged skip: they are never
// product barcodes.
struct BarcodeCandidate {
    QString raw;
    double area = 0.0;
    bool skip = false;
};

// Where every scanned or typed barcode is cleaned, checked and compared. The same article as
// EAN-13 or UPC-A, and a book as 978 EAN-13 or ISBN-10, count as one code.
namespace BarcodeIntegrity {

QString clean(const QString& raw);
// The cleaned code, or none when it is empty or a checked length fails its check digit.
std::optional<QString> accept(const QString& raw);
// The accepted code and its other written forms, in the order they were added; empty when the
// code is not accepted.
QStringList keys(const QString& raw);
// Whether the keys of a and b share a text; false when a has none.
bool equivalent(const QString& a, const QString& b);
// The accepted code of the best candidate, or none.
std::optional<QString> choose(const std::vector<BarcodeCandidate>& candidates);

bool isValid13(const QString& text);
bool isbn10Valid(const QString& text);
std::optional<QString> ean13FromIsbn10(const QString& isbn10);
std::optional<QString> isbn10FromEan13(const QString& ean13);

}  // namespace BarcodeIntegrity

// Lets a camera code through on its second read within 900 ms; one per open camera view.
class BarcodeReadStabilizer {
public:
    static constexpr qint64 kConfirmWindowMs = 900;
    explicit BarcodeReadStabilizer(platform::Clock& clock) : clock_(clock) {}

    std::optional<QString> push(const std::optional<QString>& code);

private:
    platform::Clock& clock_;
    std::optional<QString> lastCode_;
    std::optional<QDateTime> lastAt_;
};
