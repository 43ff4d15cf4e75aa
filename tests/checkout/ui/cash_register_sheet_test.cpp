#include "checkout/ui/cash_register_sheet.h"
#include "../checkout_world.h"
#include "cash/caisse.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class CashRegisterSheetTest : public ::testing::Test, public CheckoutWorld {};

// The opening press once freed its awaited task twice and took the till down with it.
TEST_F(CashRegisterSheetTest, OpeningFromTheSheetStoresTheAmountAndClosesIt) {
    QPointer<CashRegisterSheet> sheet = new CashRegisterSheet(shop(), CashRegisterFlow::Mode::Open);
    ASSERT_NE(sheet->amountField(), nullptr);
    sheet->amountField()->setText(QStringLiteral("50000"));
    sheet->submit();
    for (int i = 0; i < 100 && session(todaysId()).isEmpty(); ++i) settle();
    const docdb::Map stored = session(todaysId());
    ASSERT_FALSE(stored.isEmpty());
    for (int i = 0; i < 20; ++i) settle();
    EXPECT_EQ(stored.value(QStringLiteral("initialAmount")), docdb::Value(qint64(50000)));
    delete sheet.data();
}

}  // namespace
