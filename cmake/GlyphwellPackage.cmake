# The release package of the cross build:
#   cmake --build --preset windows --target package
# makes Glyphwell-<version>-x64.zip in the build folder (CPack's ZIP generator), one folder of
# that name holding Glyphwell.dll, ivdlookup.exe, the user guides in Japanese and English and the
# licence. The texts get Windows line ends and the version; the programs are stripped.
set(GLYPHWELL_PACKAGE_NAME "Glyphwell-${PROJECT_VERSION}-x64")
set(GLYPHWELL_PACKAGE_TEXTS "${CMAKE_BINARY_DIR}/package-texts")
set(GLYPHWELL_VERSION "${PROJECT_VERSION}")
foreach(guide UserGuide-ja UserGuide-en)
    configure_file("${CMAKE_SOURCE_DIR}/docs/${guide}.txt" "${GLYPHWELL_PACKAGE_TEXTS}/${guide}.txt"
        @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/LICENSE" "${GLYPHWELL_PACKAGE_TEXTS}/LICENSE.txt"
    @ONLY NEWLINE_STYLE CRLF)

# The DLL's import library is no part of the package.
install(TARGETS Glyphwell ivdlookup
    RUNTIME DESTINATION .
    ARCHIVE DESTINATION import-libraries EXCLUDE_FROM_ALL)
install(FILES
    "${GLYPHWELL_PACKAGE_TEXTS}/UserGuide-ja.txt"
    "${GLYPHWELL_PACKAGE_TEXTS}/UserGuide-en.txt"
    "${GLYPHWELL_PACKAGE_TEXTS}/LICENSE.txt"
    DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Glyphwell)
set(CPACK_PACKAGE_VENDOR "The Glyphwell authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "${GLYPHWELL_PACKAGE_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
include(CPack)
