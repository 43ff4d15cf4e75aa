# cmake -DROOT=<src folder> -DALLOWED=<allow-list> -P check_ledger_writers.cmake
# Every write of an order, of stock or of money goes through the ledger (src/ledger/) and its
# faces. This lists every file outside the ledger that names those records (orders, cash
# sessions and their transactions, lots, stock movements, expenses, customer account movements,
# a product's stock and its stock marks, or the ledger's own queueing) and also commits a batch
# or writes a document, and fails on one the allow-list does not give with a reason. It reads
# the text, not the types: a name it misses slips through, a false hit is listed with its reason.
cmake_minimum_required(VERSION 3.25)

# What names the ledger's records, directly or through a namespace alias of their keys (each
# pattern on its own: the engine takes few groups in one).
set(end "([^A-Za-z0-9_]|$)")
set(keys "CommandeKeys|CaisseKeys|CashTransactionKeys|LotKeys|MouvementKeys|DepenseKeys|MouvementCompteClientKeys")
set(records
  "Collections::(commandes|caisses|lotsProduits|mouvements|depenses|mouvementsCompteClient)${end}"
  "(${keys})::(collection|transactionsCollection)${end}"
  "\"(commandes|caisses|lots_produits|mouvements|depenses|mouvements_compte_client)[\"/]"
  "ProduitKeys::stock${end}"
  "StockAppliedKeys::"
  "StockWrite::queue|LotProduit::(applyEntree|consumeFefo)|Caisse::queueTransaction"
  "Commande::create\\(")
# A write or a commit: into a batch or a transaction, on a document reference, guarded.
set(writes "[Bb]atch_?(\\.|->)(set|update|remove|create)\\(|(^|[^A-Za-z0-9_])tx\\.(set|update|remove|create)\\(")
string(APPEND writes "|guarded(Set|Update|Delete|Add)\\(|doc\\(.*\\)\\.(set|update|remove|create)\\(")
string(APPEND writes "|co_await [A-Za-z_][A-Za-z0-9_]*\\.(set|update|remove|create)\\(")
string(APPEND writes "|\\.commit\\(|commitBatchOfflineSafe|guardedBatchCommit|runTransaction\\(")
# The order record's own creation writes an order wherever it is called.
string(APPEND writes "|Commande::create\\(")
# A sale writer's commit is the face itself, called by the screens that save a sale; a ledger
# batch's own commit is the ledger's offline-safe committer (its writes are ledger.set/update).
set(face_calls "[Ww]riter_?\\.commit\\(|(^|[^A-Za-z0-9_])ledger_?(\\.|->)(commit|commitTellingWhy|commitInBackground)\\(")

# The allow-list: "<file under ROOT>  # <reason>", one a line.
set(allowed)
file(STRINGS "${ALLOWED}" entries)
set(faults)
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
  # "namespace K = CommandeKeys;" makes K::collection an order's; "= ProduitKeys" K::stock.
  string(REGEX MATCHALL "namespace [A-Za-z_][A-Za-z0-9_]* = (${keys}|ProduitKeys)" aliases "${text}")
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "^namespace ([A-Za-z_][A-Za-z0-9_]*) = .*$" "\\1" short "${alias}")
    if(alias MATCHES "ProduitKeys$")
      list(APPEND names "(^|[^A-Za-z0-9_:])${short}::stock${end}")
    else()
      list(APPEND names "(^|[^A-Za-z0-9_:])${short}::(collection|transactionsCollection)${end}")
    endif()
  endforeach()
  set(named FALSE)
  foreach(pattern IN LISTS names)
    if(text MATCHES "${pattern}")
      set(named TRUE)
      break()
    endif()
  endforeach()
  if(NOT named)
    continue()
  endif()
  # The lines come split at semicolons: each piece is tested again.
  file(STRINGS "${ROOT}/${source}" lines REGEX "${writes}")
  set(found)
  foreach(line IN LISTS lines)
    if(line MATCHES "${writes}" AND NOT line MATCHES "${face_calls}")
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

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Writes of orders, stock or money outside the ledger and its faces "
                      "(write them through a LedgerBatch, or give the reason in ${ALLOWED}):\n${text}")
endif()
list(LENGTH writers count)
message(STATUS "${count} files write ledger records, each through the ledger or allowed with its reason")
