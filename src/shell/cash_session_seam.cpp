/*
 * Holds the replaceable cash-session service, starting with one that reports no open session and
 * ignores openings.
 */
#include "shell/cash_session_seam.h"

namespace {
class NoCashSessions : public CashSessionSeam {
public:
    bool haveOpenCashRegister(const QString&) override { return false; }
    void openDailyCashRegister(const Boutique&, qint64) override {}
};

std::shared_ptr<CashSessionSeam>& installed() {
    static std::shared_ptr<CashSessionSeam> s = std::make_shared<NoCashSessions>();
    return s;
}
}  // namespace

namespace CashSessions {
CashSessionSeam& seam() { return *installed(); }
// Null brings back the default, so seam() has an object to return. References taken earlier own
// nothing and may dangle after this.
void setSeam(std::shared_ptr<CashSessionSeam> s) { installed() = s ? std::move(s) : std::make_shared<NoCashSessions>(); }
}  // namespace CashSessions
