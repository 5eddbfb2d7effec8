# Precompiled headers for the window's libraries, whose sources share Qt's heavy widget
# headers: the target parses them once instead of once a source, which halves their build.
# A target of one or two sources gains nothing and is left as it is; the fuzz build (clang)
# goes without. Targets of the standard library's headers alone stay without: GCC 12 then
# reports false array bounds inside std::string, and they gain little.
option(KELVORA_PCH "Precompile the headers that a target's sources share" ON)

# kelvora_precompile(target header...): headers as target_precompile_headers takes them.
function(kelvora_precompile target)
  if(NOT KELVORA_PCH OR KELVORA_FUZZ)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 3)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
