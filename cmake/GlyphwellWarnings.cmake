# Warnings as errors for every target of the project (not for third-party code).
function(glyphwell_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
        -Woverloaded-virtual -Wnull-dereference -Werror)
endfunction()
