# Two areas: "low" comes first and links nothing, "high" links "low". low.cpp includes a header
# of "high": the include check must name it.
set(DORVIK_LIBS planted_low planted_high)
set(DORVIK_planted_low_FILES "${CMAKE_CURRENT_LIST_DIR}/src/low/low.cpp")
set(DORVIK_planted_low_DIRS "low")
set(DORVIK_planted_low_REACHES "")
set(DORVIK_planted_high_FILES "${CMAKE_CURRENT_LIST_DIR}/src/high/high.h")
set(DORVIK_planted_high_DIRS "high")
set(DORVIK_planted_high_REACHES "planted_low")
# low.h, a header of a non-UI library, includes a Widgets header.
set(DORVIK_planted_low_NON_UI TRUE)
list(APPEND DORVIK_planted_low_FILES "${CMAKE_CURRENT_LIST_DIR}/src/low/low.h")
