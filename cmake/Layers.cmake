# Include roots by layer: platform -> problem -> calc, estimate -> qtplatform -> app, with the
# commands (cli) beside the window. A library sees its own folder and, through the libraries
# it links, the folders of the layers below it; a header of a layer above is not found. Each
# root is a folder of the build tree holding one symbolic link to the library's sources, so
# that sources keep including "calc/ClosedForm.h" from the project's root.
function(kelvora_layer target folder)
  string(REPLACE "/" "_" root_name "${folder}")
  set(root ${PROJECT_BINARY_DIR}/layers/${root_name})
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
