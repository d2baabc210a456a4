# Writes the page's service worker, SITE/tessaly-sw.js, from
# web/tessaly-sw.js.in: the list of the site's files and a version made from
# their contents, so that the files of a new build replace the cached ones.
# The build runs it after the program is linked (web/CMakeLists.txt); ./dist
# runs it again after it has settled tessaly.js.
#   cmake -DSITE=DIR -P web/offline.cmake
if(NOT IS_DIRECTORY "${SITE}")
  message(FATAL_ERROR "offline.cmake: SITE must name the page's folder")
endif()
file(GLOB names RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM names "tessaly-sw.js")
list(SORT names)
set(sums "")
set(FILES "")
foreach(name IN LISTS names)
  if(IS_DIRECTORY "${SITE}/${name}")
    continue()
  endif()
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND sums "${name} ${sum}\n")
  if(FILES)
    string(APPEND FILES ", ")
  endif()
  string(APPEND FILES "'${name}'")
endforeach()
string(SHA256 VERSION "${sums}")
string(SUBSTRING "${VERSION}" 0 16 VERSION)
configure_file("${CMAKE_CURRENT_LIST_DIR}/tessaly-sw.js.in" "${SITE}/tessaly-sw.js" @ONLY)
