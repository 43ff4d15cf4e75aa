#pragma once

#include <QtCore/qglobal.h>

// The totals of a set of a shop's truck operations, summed on the device and never stored.
struct CamionSolde {
    qint64 totalRecettes = 0;
    qint64 totalDepenses = 0;
    qint64 count = 0;  // the operations counted

    // What users are shown: income less expenses, negative when expenses exceed income.
    qint64 resultat() const { return totalRecettes - totalDepenses; }
};
