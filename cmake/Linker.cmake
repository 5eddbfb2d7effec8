# LLVM's linker where it is installed: the suite links some sixty programs against the same
# static libraries, and lld links each about three times faster than the default linker.
include(CheckLinkerFlag)
option(KELVORA_LLD "Link with lld when it is available" ON)
if(KELVORA_LLD)
  check_linker_flag(CXX "-fuse-ld=lld" KELVORA_HAS_LLD)
  if(KELVORA_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
