# The program's identity for the code: the version, set once by project(VERSION), and the
# desktop identifier, which names the menu entry, the icons and the AppStream metainfo.
# The generated header is seen by every target as "kelvora/Version.h".
set(KELVORA_APP_ID "org.kelvora.Kelvora")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/generated/kelvora/Version.h
               @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
