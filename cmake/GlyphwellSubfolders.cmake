# Adds every sub-folder of the current source folder that has a CMakeLists.txt, so that a new
# group of tests, fuzz targets, benchmarks or tools needs no edit of its parent. Folders named
# after EXCLUDE are left out.
function(glyphwell_add_subfolders)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB entries LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
    foreach(dir ${entries})
        get_filename_component(name "${dir}" NAME)
        if(name IN_LIST ARG_EXCLUDE)
            continue()
        endif()
        if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
            add_subdirectory("${dir}")
        endif()
    endforeach()
endfunction()
