#pragma once

#include "hr/bulletin_template_definition.h"
#include "hr/hr_sources.h"
#include "pdf/pdf_layout.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace platform {
class HttpClient;
}

// The layout picker without its widgets: the shop's company, the layout shown as chosen (the
// stored one once read, 1 until then), the save through the layout service and the sample
// payslip in the chosen layout. Tapping a layout stores nothing.
class BulletinTemplatePickerState : public QObject {
    Q_OBJECT
public:
    BulletinTemplatePickerState(HrSources sources, platform::HttpClient& http, Boutique shop, QObject* parent = nullptr);

    // Two columns of miniatures up to 720 pixels wide, three above.
    static int columnsFor(int width) { return width > 720 ? 3 : 2; }

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's company map as text; empty without one.
    const QString& entrepriseId() const { return entrepriseId_; }
    bool hasEntreprise() const { return !entrepriseId_.isEmpty(); }
    bool canSave() const;

    int selectedId() const { return selectedId_; }
    const BulletinTemplateDefinition& selectedTemplate() const;
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    bool previewing() const { return previewing_; }

    // Reads the company's layout once; without a company it ends at once on layout 1.
    QCoro::Task<void> load();
    void select(int id);

    struct Outcome {
        enum class Kind { saved, failed, ignored } kind = Kind::ignored;
        QString message;  // translated
        QString title;
    };
    // The chosen layout stored for the company; ignored while a save runs or without a company.
    QCoro::Task<Outcome> save();

    struct Preview {
        QString error;  // translated; empty when built
        QString fileName;
        pdf::Document document;
        QByteArray bytes;
        int layoutId = 1;
        bool ignored = false;  // one was being built already
        bool built() const { return !ignored && error.isEmpty(); }
    };
    // The shop's sample payslip in the chosen layout, as a finished PDF; nothing is written.
    QCoro::Task<Preview> preview();

signals:
    void changed();

private:
    HrSources sources_;
    platform::HttpClient& http_;
    Boutique shop_;
    QString entrepriseId_;
    int selectedId_ = 1;
    bool loading_ = true;
    bool saving_ = false;
    bool previewing_ = false;
};
