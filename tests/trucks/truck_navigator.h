#pragma once

#include "foundation/navigator.h"
#include "trucks/camion_detail_args.h"
#include "trucks/camion_form_screen.h"
#include "trucks/camion_operation_form_screen.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <any>
#include <optional>

// A navigator that records what the truck screens open: a pushed page leaves an object on top
// that a test deletes to close it; a typed screen is answered at once with what the test set.
struct TruckNavigator : Navigator {
    QStringList opened;
    std::optional<CamionDetailArgs> lastDetail;
    std::optional<CamionFormScreen::Args> lastForm;
    std::optional<CamionOperationFormScreen::Args> lastOperationForm;
    std::optional<std::any> answer;
    QPointer<QObject> top;
    int backs = 0;
    ~TruckNavigator() override { delete top.data(); }
    void push(const QString& route, const docdb::Map&) override { opened << route; }
    void pushOpening(ScreenOpening opening) override {
        opened << opening.name;
        if (auto* a = opening.routeArgs<CamionDetailArgs>()) lastDetail = *a;
        delete top.data();
        top = new QObject;
    }
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened << opening.name;
        if (auto* a = opening.argsOf<CamionFormScreen>()) lastForm = *a;
        if (auto* a = opening.argsOf<CamionOperationFormScreen>()) lastOperationForm = *a;
        if (answer) opening.answer(*answer);
        co_return;
    }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    QObject* topPage() const override { return top.data(); }
    // The page pushed last leaves the stack.
    void closeTop() { delete top.data(); }
};
