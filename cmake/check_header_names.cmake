# cmake -DROOT=<src folder> -P check_header_names.cmake
# Fails when a header's main class is not named after the file: the first class declared with
# Q_OBJECT, else the first class or struct with a static fromJson. The header passes when any
# class or struct it declares has the file's name in snake case (EntrepotPageState in
# entrepot_page_state.h); a header of free functions has no main class.
cmake_minimum_required(VERSION 3.25)

# Kits of several small pieces, none of which is the header's subject.
set(allowed
  ui/surfaces.h               # the card and the spinner every screen builds on
  ui/tap_widgets.h            # the debounced tap, ink well and card header of tappable rows
  ui/date_fields.h            # the date field and the calendar it opens
  ui/module_page_ui.h         # the module list pages' kit: empty state, filter panel, fab, form sheet
  documents/ui/receipt_sheets.h  # the receipt's four sheets, which share their one state
  real_estate/ui/immobilier_theme.h  # the real-estate kit: its styles, rules and small views
  storefront/ui/mise_en_ligne_wizard_views.h    # the go-live wizard's frame and step pieces
  storefront/ui/mise_en_ligne_products_views.h  # the go-live wizard's product toolbar, chips and tiles
)

function(snake_case name out)
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" s "${name}")
  string(REGEX REPLACE "([A-Z])([A-Z][a-z])" "\\1_\\2" s "${s}")
  string(TOLOWER "${s}" s)
  set(${out} "${s}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE headers RELATIVE "${ROOT}" "${ROOT}/*.h")
list(SORT headers)
set(faults)
foreach(header IN LISTS headers)
  if(header IN_LIST allowed)
    continue()
  endif()
  get_filename_component(stem "${header}" NAME_WE)
  file(STRINGS "${ROOT}/${header}" lines)
  set(current)
  set(named FALSE)
  set(qobject)
  set(json)
  foreach(line IN LISTS lines)
    # A definition, not a forward declaration ("class QLabel;").
    if(line MATCHES "^[ \t]*(template[ \t]*<.*>[ \t]*)?(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)([ \t]*[^;A-Za-z0-9_ \t]|[ \t]+[A-Za-z]|[ \t]*$)")
      set(current "${CMAKE_MATCH_3}")
      snake_case("${current}" snake)
      if(snake STREQUAL stem)
        set(named TRUE)
      endif()
    elseif(current AND NOT qobject AND line MATCHES "^[ \t]*Q_OBJECT")
      set(qobject "${current}")
    elseif(current AND NOT json AND line MATCHES "(^|[^A-Za-z0-9_])static[ \t].*[^A-Za-z0-9_]fromJson[ \t]*\\(")
      set(json "${current}")
    endif()
  endforeach()
  set(main "${qobject}")
  if(NOT main)
    set(main "${json}")
  endif()
  if(main AND NOT named)
    list(APPEND faults "  ${header}: its main class is ${main}")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Headers not named after their main class (rename the file or the class):\n${text}")
endif()
list(LENGTH headers count)
message(STATUS "${count} headers are named after their main class")
