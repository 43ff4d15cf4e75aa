#pragma once

// Which of a shop's properties the property list shows: all, the buildings, or the others.
enum class FiltreBiensType { tous, immeubles, autres };
