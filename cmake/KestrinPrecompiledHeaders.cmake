# Precompiled headers: the standard library, Qt and the heavy third-party
# headers that most of Kestrin's sources include (cmake/pch/), compiled once
# per target instead of once per source. KESTRIN_PCH=OFF turns them off (to
# check that every file still includes what it uses).
option(KESTRIN_PCH "Precompile the common headers" ON)

# Clang's precompiled files name the folder they were built in, which kept
# ccache from handing one clone's objects to another; the launcher gives ccache
# a checksum of each that does not (see the script).
if(KESTRIN_PCH AND CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/clang-pch-ccache ${CCACHE_PROGRAM})
endif()

# GCC 12 reports out-of-bounds and overlapping copies inside std::string's
# inlined members that cannot happen, false reports of that release which it
# hides as a system header's own unless the header was precompiled. The
# sanitizer trees check bounds at run time.
if(KESTRIN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-restrict>")
endif()

# kestrin_precompile(target [WIDGETS] [TESTS] [FROM other]): WIDGETS for
# targets that use Qt Widgets, TESTS for test programs (GoogleTest); FROM uses
# the precompiled header of a target compiled with the same definitions and
# options instead of building the same one again (a difference fails the
# build: the compilers refuse a header precompiled with other definitions).
function(kestrin_precompile target)
  if(NOT KESTRIN_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "WIDGETS;TESTS" "FROM" "" ${ARGN})
  if(PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${PCH_FROM})
  else()
    # Named through the include path rather than by their absolute names, so
    # that the generated header that includes them is the same in every clone.
    set(headers pch/Core.h)
    if(PCH_WIDGETS)
      list(APPEND headers pch/Widgets.h)
    endif()
    if(PCH_TESTS)
      list(APPEND headers pch/Tests.h)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:<")
    list(TRANSFORM headers APPEND "$<ANGLE-R>>")
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
  # Clang writes the header's time into the precompiled file and checks it in
  # every object that includes it, which ccache cannot hash: without this flag
  # every object of the clang trees misses the cache.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()
