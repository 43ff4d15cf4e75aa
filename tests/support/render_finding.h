#pragma once

#include <QList>
#include <QString>

#include <string>

namespace renders {

// One thing a person would see wrong in a render.
struct Finding {
    QString problem;  // "clipped", "elided", "touching", "raw key", "outside parent", "scrolls sideways", "off the page", "missing", "split word", "French"
    QString where;    // Class#objectName in the nearest named ancestor, or the page
    QString text;     // what is shown
    QString detail;   // the figures behind it
};

// One line per finding, for a failing test's message.
inline std::string report(const QList<Finding>& findings) {
    QString out;
    for (const Finding& f : findings)
        out += QStringLiteral("\n  %1: %2 \"%3\" (%4)").arg(f.problem, f.where, f.text, f.detail);
    return out.toStdString();
}

}  // namespace renders
