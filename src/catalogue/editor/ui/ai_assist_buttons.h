#pragma once

#include "catalogue/editor/produit_ai_assist_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BottomSheet;
class QPushButton;
class Spinner;

// The assistant's buttons under the product picture: "fill with AI" (grey with a spinner while
// a start runs) and the jobs sheet.
class AiAssistButtons : public QWidget {
    Q_OBJECT
public:
    AiAssistButtons(ProduitAiAssistState& state, std::function<void()> onJobs, QWidget* parent = nullptr);
    void refresh();

private:
    ProduitAiAssistState& state_;
    QPushButton* assist_ = nullptr;
    Spinner* spinner_ = nullptr;
};

namespace AiAssistSheets {
// The options of a run; none when dismissed.
QCoro::Task<std::optional<AiAssistOptions>> askOptions(bool hasPicture, QWidget* host);
// Builds and opens the options sheet; the choice lands in out when the run button closes it.
BottomSheet* openOptionsSheet(bool hasPicture, QWidget* host, std::shared_ptr<std::optional<AiAssistOptions>> out);
}  // namespace AiAssistSheets
