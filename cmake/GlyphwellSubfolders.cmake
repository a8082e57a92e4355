# Adds every sub-folder of the current source folder that has a CMakeLists.txt, so that a new
# group of tests, fuzz targets, benchmarks or tools needs no edit of its parent.
function(glyphwell_add_subfolders)
    file(GLOB entries LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
    foreach(dir ${entries})
        if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
            add_subdirectory("${dir}")
        endif()
    endforeach()
endfunction()
