# oscpack ships neither a CMake package nor a pkg-config file.
# Defines the imported target oscpack::oscpack.
find_library(OSCPACK_LIBRARY oscpack)
find_path(OSCPACK_INCLUDE_DIR oscpack/osc/OscTypes.h)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Oscpack REQUIRED_VARS OSCPACK_LIBRARY OSCPACK_INCLUDE_DIR)
if(Oscpack_FOUND AND NOT TARGET oscpack::oscpack)
  add_library(oscpack::oscpack UNKNOWN IMPORTED)
  # Sources include <oscpack/osc/...>.
  set_target_properties(oscpack::oscpack PROPERTIES IMPORTED_LOCATION "${OSCPACK_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${OSCPACK_INCLUDE_DIR}")
endif()
mark_as_advanced(OSCPACK_LIBRARY OSCPACK_INCLUDE_DIR)
