#pragma once

#include "docdb/value.h"
#include "hr/bulletin_template_definition.h"

#include <optional>
#include <vector>

// The catalogue of the ten payslip layouts, and the reading of a stored choice.
namespace BulletinTemplates {

inline constexpr int defaultId = 1;

// The ten layouts in id order.
const std::vector<BulletinTemplateDefinition>& all();
// The layout of that id; none, below 1 or above 10 gives layout 1.
const BulletinTemplateDefinition& byId(std::optional<qint64> id);
// A stored "modele_bulletin" as the company record reads it (an integer, or a text holding a
// whole number), then through byId: always 1 to 10.
int parseId(const docdb::Value& value);

}  // namespace BulletinTemplates
