# Precompiled headers for the libraries whose sources share heavy headers (Qt's widgets,
# the standard library): the target parses them once instead of once a source, which halves the build
# of the window's libraries. A target of one or two sources gains nothing and is left as it
# is; the fuzz build (clang) goes without.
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
