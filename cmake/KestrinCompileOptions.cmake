# Warnings, CI's warnings-as-errors and the sanitizers, for every target of
# this project. Include directories of imported targets are system ones, so
# -Werror never turns a warning inside Qt or another library into a failure.

add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(KESTRIN_WERROR)
  add_compile_options(-Werror)
endif()

# Line tables name the function, file and line of every frame (backtraces, the
# sanitizers' reports, profilers) and take about a third less compile time and
# a third of the object size of full debug information; "full" adds the types
# and local variables a debugger shows.
set(KESTRIN_DEBUG_INFO "lines" CACHE STRING "Debug information of builds that carry it: lines or full")
set_property(CACHE KESTRIN_DEBUG_INFO PROPERTY STRINGS lines full)
if(KESTRIN_DEBUG_INFO STREQUAL "lines")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(kestrin_debug_flag "-gline-tables-only")
  else()
    set(kestrin_debug_flag "-g1")
  endif()
elseif(KESTRIN_DEBUG_INFO STREQUAL "full")
  set(kestrin_debug_flag "-g")
else()
  message(FATAL_ERROR "KESTRIN_DEBUG_INFO must be lines or full, not '${KESTRIN_DEBUG_INFO}'")
endif()
foreach(lang C CXX)
  foreach(config DEBUG RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1${kestrin_debug_flag}\\2"
      CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
  endforeach()
endforeach()

# GCC collects its own garbage each time its heap grows by a third past a
# start that suits small machines; our translation units, Qt's and the tests'
# templates, spend a sixth of their compile time collecting. Collecting later
# costs about a tenth more memory per compile.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
endif()

if(KESTRIN_SANITIZE)
  add_compile_options(-fsanitize=${KESTRIN_SANITIZE} -fno-omit-frame-pointer ${kestrin_debug_flag})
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
