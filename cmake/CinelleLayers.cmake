# The program is built as one static library per layer, each linking only the layers below it.
# A layer's headers are reachable only through its include tree: a folder in the build tree
# that mirrors the source tree with links to that layer's own headers. A layer sees its own
# tree and those of the layers it links, so an include of a header from a higher layer is not
# found and fails the build. Quoted includes are checked at build time to name their header
# from the top of the source tree (no "..", nothing relative to the including file's folder),
# so no include can reach past the trees.

set(CINELLE_TOP_FOLDERS app control overlays platform playback playlist settings subtitles subtitling)
set(CINELLE_INCLUDE_ALLOWED build_info.h)

# cinelle_layer(NAME SOURCES <files...> [DEPENDS <lower layers...>] [LIBRARIES <libraries...>])
function(cinelle_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;LIBRARIES")
    add_library(${name} STATIC ${arg_SOURCES})
    set(tree ${CMAKE_BINARY_DIR}/layers/${name})
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree})
    foreach(source IN LISTS arg_SOURCES)
        if(source MATCHES "\\.h$")
            file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
            get_filename_component(folder ${tree}/${relative} DIRECTORY)
            file(MAKE_DIRECTORY ${folder})
            file(CREATE_LINK ${source} ${tree}/${relative} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${name} PUBLIC ${tree})
    target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_LIBRARIES})
    target_compile_options(${name} PRIVATE ${CINELLE_WARNINGS})

    set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.includes-checked)
    string(REPLACE ";" "|" sources "${arg_SOURCES}")
    string(REPLACE ";" "|" folders "${CINELLE_TOP_FOLDERS}")
    string(REPLACE ";" "|" allowed "${CINELLE_INCLUDE_ALLOWED}")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DSTAMP=${stamp} -DSOURCES=${sources} -DFOLDERS=${folders}
            -DALLOWED=${allowed} -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
        DEPENDS ${arg_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
        COMMENT "Checking the includes of ${name}" VERBATIM)
    add_custom_target(${name}_includes DEPENDS ${stamp})
    add_dependencies(${name} ${name}_includes)
endfunction()

# The sources and headers of a layer's folders, to any depth:
# cinelle_files(VAR <folder globs relative to the source tree, as `subtitles/*`...>)
function(cinelle_files var)
    set(files)
    foreach(pattern IN LISTS ARGN)
        file(GLOB_RECURSE matched CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern}.cpp
            ${CMAKE_SOURCE_DIR}/${pattern}.h)
        list(APPEND files ${matched})
    endforeach()
    set(${var} ${files} PARENT_SCOPE)
endfunction()
