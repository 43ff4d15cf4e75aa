# cmake -DROOT=<src folder> -DALLOWED=<allow-list> -P check_ledger_writers.cmake
# Every write of an order, of stock or of money goes through the ledger (src/ledger/) and its
# faces. The collections that hold them are those an area's module declares with a ledger kind
# (".ledger = LedgerKind::<kind>" in its *_module.cpp); their names are every key that stands
# for one (Collections::x, a keys namespace's reference to it, a namespace alias of those, its
# text), beside a product's stock, the stock marks and the ledger's own queueing. This lists
# every file outside the ledger that names one of them and also writes or commits a document
# other than into a LedgerBatch, and fails on one the allow-list does not give with a reason. It
# reads the text, not the types: a name it misses slips through, a false hit is listed with its
# reason.
cmake_minimum_required(VERSION 3.25)

set(end "([^A-Za-z0-9_]|$)")
set(ident "[A-Za-z_][A-Za-z0-9_]*")
set(faults)

# The keys: "namespace X {" then "inline const QString n = QStringLiteral("text");" (a text) or
# "inline const QString& n = Y::m;" (another key's), at any depth of namespaces.
file(GLOB_RECURSE headers "${ROOT}/*.h")
list(SORT headers)
set(key_names)
foreach(header IN LISTS headers)
  file(STRINGS "${header}" lines REGEX "^[ \t]*(namespace ${ident} \\{|inline const QString&? ${ident} = )")
  set(ns "")
  foreach(line IN LISTS lines)
    if(line MATCHES "namespace (${ident}) \\{")
      set(ns "${CMAKE_MATCH_1}")
    elseif(ns AND line MATCHES "inline const QString (${ident}) = QStringLiteral\\(\"([^\"]*)\"\\)")
      set("text_${ns}.${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      list(APPEND key_names "${ns}.${CMAKE_MATCH_1}")
    elseif(ns AND line MATCHES "inline const QString& (${ident}) = (${ident})::(${ident})[ ;]")
      set("ref_${ns}.${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      list(APPEND key_names "${ns}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

# The key a reference finally stands for (its chain of references followed).
function(resolve_key name out)
  set(seen)
  while(DEFINED "ref_${name}" AND NOT name IN_LIST seen)
    list(APPEND seen "${name}")
    set(name "${ref_${name}}")
  endwhile()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The modules' collections of a ledger kind: each entry "{.access = <access>, ..., .ledger =
# LedgerKind::<kind>}", its access a "{.path = <expr>, ...}", a helper's "f(<expr>, ...)" or a
# CollectionAccess named before; the collection is the last key of its path (a sub-collection's own).
file(GLOB_RECURSE modules RELATIVE "${ROOT}" "${ROOT}/*_module.cpp")
list(SORT modules)
set(ledger_roots)
set(declared)
foreach(module IN LISTS modules)
  file(READ "${ROOT}/${module}" text)
  string(REPLACE ";" " " text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(REGEX MATCHALL "namespace ${ident} = ${ident}" aliases "${text}")
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "^namespace (${ident}) = (${ident})$" "\\1;\\2" pair "${alias}")
    list(GET pair 0 short)
    list(GET pair 1 long)
    set("alias_${short}" "${long}")
  endforeach()
  string(REGEX MATCHALL "CollectionAccess ${ident} ?\\{ ?\\.path = [^,}]+" named "${text}")
  foreach(access IN LISTS named)
    string(REGEX REPLACE "^CollectionAccess (${ident}) ?\\{ ?\\.path = ([^,}]+)$" "\\1;\\2" pair "${access}")
    list(GET pair 0 variable)
    list(GET pair 1 expr)
    set("access_${variable}" "${expr}")
  endforeach()
  string(REPLACE "{.access = " ";" entries "${text}")
  list(POP_FRONT entries)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "\\.ledger = LedgerKind::(${ident})")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    if(kind STREQUAL "none")
      continue()
    endif()
    set(expr "")
    if(entry MATCHES "^\\{ ?\\.path = ([^,}]+)")
      set(expr "${CMAKE_MATCH_1}")
    elseif(entry MATCHES "^${ident} ?\\(([^,)]+)")
      set(expr "${CMAKE_MATCH_1}")
    elseif(entry MATCHES "^(${ident}) ?[,}]" AND DEFINED "access_${CMAKE_MATCH_1}")
      set(expr "${access_${CMAKE_MATCH_1}}")
    endif()
    string(REGEX MATCHALL "${ident}::${ident}" tokens "${expr}")
    if(NOT tokens)
      string(SUBSTRING "${entry}" 0 80 head)
      list(APPEND faults "  ${module}: a collection of kind ${kind} whose path this check cannot read: {.access = ${head}")
      continue()
    endif()
    list(GET tokens -1 token)
    string(REGEX REPLACE "^(${ident})::(${ident})$" "\\1;\\2" pair "${token}")
    list(GET pair 0 ns)
    list(GET pair 1 member)
    if(DEFINED "alias_${ns}")
      set(ns "${alias_${ns}}")
    endif()
    resolve_key("${ns}.${member}" root)
    if(NOT DEFINED "text_${root}")
      list(APPEND faults "  ${module}: the collection ${token} of kind ${kind} names no key this check finds")
      continue()
    endif()
    list(APPEND ledger_roots "${root}")
    list(APPEND declared "${text_${root}} (${kind})")
  endforeach()
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "^namespace (${ident}) = .*$" "\\1" short "${alias}")
    unset("alias_${short}")
  endforeach()
  foreach(access IN LISTS named)
    string(REGEX REPLACE "^CollectionAccess (${ident}).*$" "\\1" variable "${access}")
    unset("access_${variable}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES ledger_roots)

# Every key standing for one of them, and its text as written in a path.
set(ledger_keys)
set(ledger_texts)
foreach(name IN LISTS key_names)
  resolve_key("${name}" root)
  if(root IN_LIST ledger_roots)
    list(APPEND ledger_keys "${name}")
  endif()
endforeach()
foreach(root IN LISTS ledger_roots)
  list(APPEND ledger_texts "${text_${root}}")
endforeach()
list(REMOVE_DUPLICATES ledger_texts)
set(ledger_namespaces)
foreach(name IN LISTS ledger_keys)
  string(REGEX REPLACE "\\..*$" "" ns "${name}")
  list(APPEND ledger_namespaces "${ns}")
endforeach()
list(REMOVE_DUPLICATES ledger_namespaces)

# The names of the ledger's records besides the collections: a product's stock (a field of the
# catalogue's products), the stock marks, the ledger's own queueing and the order's creation.
set(records
  "ProduitKeys::stock${end}"
  "StockAppliedKeys::"
  "StockWrite::queue|LotProduit::(applyEntree|consumeFefo)|Caisse::queueTransaction"
  "Commande::create\\(")
# Each kind of name in one pattern of alternatives, which the engine reads at once.
list(JOIN ledger_keys "|" alternatives)
string(REPLACE "." "::" alternatives "${alternatives}")
if(alternatives)
  list(APPEND records "(^|[^A-Za-z0-9_:])(${alternatives})${end}")
endif()
list(JOIN ledger_texts "|" alternatives)
if(alternatives)
  list(APPEND records "\"(${alternatives})[\"/]")
endif()

# A write or a commit: into a batch or a transaction, on a document reference, guarded, a write
# whose arguments name a document, a batch of a list of them (each pattern on its own: the engine takes few groups in one).
set(writes
  "[Bb]atch_?(\\.|->)(set|update|remove|create)\\("
  "(^|[^A-Za-z0-9_])tx\\.(set|update|remove|create)\\("
  "guarded(Set|Update|Delete|Add)\\("
  "doc\\(.*\\)\\.(set|update|remove|create)\\("
  "co_await ${ident}\\.(set|update|remove|create)\\("
  "(^|[^A-Za-z0-9_])[Rr]ef_?(\\.|->)(set|update|remove)\\("
  "\\.(set|update|remove|create)\\(.*\\.(doc|collection)\\("
  "\\.(back|front)\\(\\)\\.(set|update|remove|create)\\("
  "\\.commit\\(|commitBatchOfflineSafe|guardedBatchCommit|runTransaction\\("
  # The order record's own creation writes an order wherever it is called.
  "Commande::create\\(")
# A sale writer's commit is the face itself, called by the screens that save a sale; a ledger
# batch's writes and commit are the ledger's (a LedgerBatch is named ledger..., or comes from
# withRoom when an operation spans several).
set(face_calls
  "[Ww]riter_?\\.commit\\("
  "(^|[^A-Za-z0-9_])[Ll]edger[A-Za-z0-9_]*(\\.back\\(\\)|\\.front\\(\\))?(\\.|->)(set|update|remove|create|commit|commitTellingWhy|commitInBackground)\\("
  "withRoom\\(.*\\)\\.(set|update|remove|create)\\(")

# Whether text matches one of the patterns.
function(matches_any text out)
  foreach(pattern IN LISTS ARGN)
    if(text MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The allow-list: "<file under ROOT>  # <reason>", one a line.
set(allowed)
file(STRINGS "${ALLOWED}" entries)
foreach(entry IN LISTS entries)
  if(entry MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT entry MATCHES "^([^ \t#]+)[ \t]+#[ \t]*([^ \t].*)$")
    list(APPEND faults "  allow-list line without a reason: ${entry}")
    continue()
  endif()
  list(APPEND allowed "${CMAKE_MATCH_1}")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
list(SORT sources)
set(writers)
foreach(source IN LISTS sources)
  if(source MATCHES "^ledger/")
    continue()
  endif()
  file(READ "${ROOT}/${source}" text)
  set(names ${records})
  # "namespace K = CommandeKeys;" makes K::collection an order's, "namespace J = K;" too.
  set(spaces ${ledger_namespaces} ProduitKeys)
  string(REGEX MATCHALL "namespace ${ident} = ${ident}" aliases "${text}")
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "^namespace (${ident}) = (${ident})$" "\\1;\\2" pair "${alias}")
    list(GET pair 0 short)
    list(GET pair 1 long)
    if(NOT long IN_LIST spaces)
      continue()
    endif()
    list(APPEND spaces "${short}")
    set("space_${short}" "${long}")
    set(target "${long}")
    while(DEFINED "space_${target}")
      set(target "${space_${target}}")
    endwhile()
    if(target STREQUAL "ProduitKeys")
      list(APPEND names "(^|[^A-Za-z0-9_:])${short}::stock${end}")
    endif()
    set(members)
    foreach(name IN LISTS ledger_keys)
      if(name MATCHES "^${target}\\.(.*)$")
        list(APPEND members "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(members)
      list(JOIN members "|" alternatives)
      list(APPEND names "(^|[^A-Za-z0-9_:])${short}::(${alternatives})${end}")
    endif()
  endforeach()
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "^namespace (${ident}) = .*$" "\\1" short "${alias}")
    unset("space_${short}")
  endforeach()
  matches_any("${text}" named ${names})
  if(NOT named)
    continue()
  endif()
  # The lines come split at semicolons: each piece is tested again.
  file(STRINGS "${ROOT}/${source}" lines REGEX "set|update|remove|create|commit|Commit|guarded|runTransaction")
  set(found)
  foreach(line IN LISTS lines)
    matches_any("${line}" writing ${writes})
    matches_any("${line}" through_ledger ${face_calls})
    if(writing AND NOT through_ledger)
      string(REGEX REPLACE "[\\]?;" " " line "${line}")
      string(STRIP "${line}" line)
      list(APPEND found "${line}")
    endif()
  endforeach()
  if(NOT found)
    continue()
  endif()
  list(APPEND writers "${source}")
  if(source IN_LIST allowed)
    continue()
  endif()
  foreach(line IN LISTS found)
    list(APPEND faults "  ${source}: ${line}")
  endforeach()
endforeach()

# A line left for a file that no longer writes: the list says only what is true.
foreach(file IN LISTS allowed)
  if(NOT file IN_LIST writers)
    list(APPEND faults "  ${file}: allowed, but it writes no ledger record any more (delete its line)")
  endif()
endforeach()

list(JOIN declared ", " kinds)
message(STATUS "Collections of the ledger, as the modules declare them: ${kinds}")
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Writes of orders, stock or money outside the ledger and its faces "
                      "(write them through a LedgerBatch, or give the reason in ${ALLOWED}):\n${text}")
endif()
list(LENGTH writers count)
message(STATUS "${count} files write ledger records, each through the ledger or allowed with its reason")
