#include "real_estate/ui/immo_documents_section.h"

struct ImmoDocumentsSection::Impl {
    ImmoUiSources sources;
    Inputs inputs;
};

ImmoDocumentsSection::ImmoDocumentsSection(ImmoUiSources sources, Inputs inputs, QWidget* parent)
    : QWidget(parent), d_(new Impl{std::move(sources), std::move(inputs)}) {
    setObjectName(QStringLiteral("immoDocumentsSection"));
}

ImmoDocumentsSection::~ImmoDocumentsSection() = default;
