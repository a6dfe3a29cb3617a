# Debian's per-module OpenCV packages ship headers and libraries but neither a CMake package nor a pkg-config
# file (those come with the whole of libopencv-dev): imported targets for the modules we use.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc imgcodecs)
  find_library(OPENCV_${module}_LIBRARY opencv_${module})
  if(OPENCV_${module}_LIBRARY)
    add_library(OpenCV::${module} UNKNOWN IMPORTED)
    set_target_properties(OpenCV::${module} PROPERTIES
      IMPORTED_LOCATION "${OPENCV_${module}_LIBRARY}"
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${OPENCV_INCLUDE_DIR}"
      INTERFACE_INCLUDE_DIRECTORIES "${OPENCV_INCLUDE_DIR}")
  endif()
endforeach()
foreach(module core imgproc)
  if(NOT TARGET OpenCV::${module})
    message(FATAL_ERROR "OpenCV's ${module} module is missing (scripts/install-deps installs it)")
  endif()
endforeach()
