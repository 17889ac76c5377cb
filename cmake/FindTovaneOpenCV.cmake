# The parts of OpenCV the face login uses, without OpenCV's own CMake package
# (it ships only with libopencv-dev, which pulls every module and their
# dependencies). Makes the imported targets TovaneOpenCV::core, ::imgproc,
# ::objdetect and ::videoio, and TovaneOpenCV_HAARCASCADES_DIR, the folder of
# the cascade models (opencv-data).
set(_tovane_opencv_packages
    core libopencv-core-dev
    imgproc libopencv-imgproc-dev
    objdetect libopencv-objdetect-dev
    videoio libopencv-videoio-dev)

find_path(TovaneOpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
if(NOT TovaneOpenCV_INCLUDE_DIR)
    message(FATAL_ERROR "OpenCV headers not found: install libopencv-core-dev (tools/install-deps)")
endif()

set(_tovane_opencv_missing "")
while(_tovane_opencv_packages)
    list(POP_FRONT _tovane_opencv_packages module package)
    find_library(TovaneOpenCV_${module}_LIBRARY opencv_${module})
    if(NOT TovaneOpenCV_${module}_LIBRARY OR NOT EXISTS
       "${TovaneOpenCV_INCLUDE_DIR}/opencv2/${module}.hpp")
        list(APPEND _tovane_opencv_missing ${package})
        continue()
    endif()
    if(NOT TARGET TovaneOpenCV::${module})
        add_library(TovaneOpenCV::${module} SHARED IMPORTED)
        set_target_properties(TovaneOpenCV::${module} PROPERTIES
            IMPORTED_LOCATION "${TovaneOpenCV_${module}_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${TovaneOpenCV_INCLUDE_DIR}")
    endif()
endwhile()
if(_tovane_opencv_missing)
    list(JOIN _tovane_opencv_missing " " _tovane_opencv_missing)
    message(FATAL_ERROR "OpenCV parts missing: install ${_tovane_opencv_missing} (tools/install-deps)")
endif()

find_path(TovaneOpenCV_HAARCASCADES_DIR haarcascade_frontalface_default.xml
    PATHS /usr/share/opencv4/haarcascades /usr/share/opencv/haarcascades)
if(NOT TovaneOpenCV_HAARCASCADES_DIR
   OR NOT EXISTS "${TovaneOpenCV_HAARCASCADES_DIR}/haarcascade_eye.xml")
    message(FATAL_ERROR "OpenCV's cascade models not found: install opencv-data (tools/install-deps)")
endif()
set(TovaneOpenCV_FOUND TRUE)
