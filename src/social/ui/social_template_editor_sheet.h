#pragma once

#include "ui/bottom_sheet.h"

#include <memory>

class QComboBox;
class QPlainTextEdit;
class SocialTemplateEditorState;

// One template finished for a post: the product and promotion choices, the text, the caption
// enhancer, copy and share (which closes the sheet).
class SocialTemplateEditorSheet : public BottomSheet {
    Q_OBJECT
public:
    SocialTemplateEditorSheet(std::unique_ptr<SocialTemplateEditorState> state, QWidget* host = nullptr);
    ~SocialTemplateEditorSheet() override;
    SocialTemplateEditorState& state() const { return *state_; }

private:
    std::unique_ptr<SocialTemplateEditorState> state_;
    QPlainTextEdit* text_ = nullptr;
};
