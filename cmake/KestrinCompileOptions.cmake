# Warnings, CI's warnings-as-errors and the sanitizers, for every target of
# this project. Include directories of imported targets are system ones, so
# -Werror never turns a warning inside Qt or another library into a failure.

add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(KESTRIN_WERROR)
  add_compile_options(-Werror)
endif()

if(KESTRIN_SANITIZE)
  add_compile_options(-fsanitize=${KESTRIN_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${KESTRIN_SANITIZE})
  # Undefined behaviour ends the run instead of printing and going on, so that
  # neither a test nor a fuzzer passes over it.
  if(KESTRIN_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# lld links the large shared libraries with their debug information several
# times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KESTRIN_HAS_LLD)
if(KESTRIN_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
