# Writes a site's service worker: SITE/sw.js from TEMPLATE, with the site's files (FILES, their
# names separated by commas) and the build's identity, a hash of every one of them, which names
# its cache. Run at build time, once the files are staged: cmake -DSITE=... -P site_worker.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
set(identity "")
set(quoted "")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND identity "${name} ${hash}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 build "${identity}")
string(SUBSTRING "${build}" 0 16 build)
list(JOIN quoted ", " names)

file(READ "${TEMPLATE}" worker)
set(list_mark "[/* the site's files */]")
string(FIND "${worker}" "${list_mark}" list_at)
string(FIND "${worker}" "@build@" build_at)
if(list_at EQUAL -1 OR build_at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no place for the site's files or its build")
endif()
string(REPLACE "${list_mark}" "[${names}]" worker "${worker}")
string(REPLACE "@build@" "${build}" worker "${worker}")
# Written beside and renamed into place: a page open on the folder may fetch sw.js at any moment,
# and must get a whole worker, the old one or the new one.
file(WRITE "${SITE}/sw.js.new" "${worker}")
file(RENAME "${SITE}/sw.js.new" "${SITE}/sw.js")
