# The LibreOffice C++ UNO API: headers generated from the office's type
# libraries into the build tree, and the target Larkspan::Uno that carries the
# flags, include folders, libraries and run path of the UNO runtime.

set(LARKSPAN_LIBREOFFICE_DIR /usr/lib/libreoffice CACHE PATH "LibreOffice installation folder")
set(LARKSPAN_LIBREOFFICE_PROGRAM_DIR ${LARKSPAN_LIBREOFFICE_DIR}/program)

find_program(LARKSPAN_CPPUMAKER cppumaker
    PATHS ${LARKSPAN_LIBREOFFICE_DIR}/sdk/bin NO_DEFAULT_PATH REQUIRED)
find_path(LARKSPAN_UNO_INCLUDE_DIR sal/config.h PATHS /usr/include/libreoffice REQUIRED)
set(_larkspan_uno_rdbs
    ${LARKSPAN_LIBREOFFICE_PROGRAM_DIR}/types.rdb
    ${LARKSPAN_LIBREOFFICE_PROGRAM_DIR}/types/offapi.rdb)
foreach(rdb IN LISTS _larkspan_uno_rdbs)
    if(NOT EXISTS ${rdb})
        message(FATAL_ERROR "UNO type library ${rdb} is missing (package libreoffice-dev)")
    endif()
endforeach()

set(LARKSPAN_UNO_GENERATED_DIR ${CMAKE_BINARY_DIR}/uno-headers)
set(_larkspan_uno_stamp ${LARKSPAN_UNO_GENERATED_DIR}/generated.stamp)
# All types at once: filtering with -T drops types the wanted ones depend on.
add_custom_command(
    OUTPUT ${_larkspan_uno_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LARKSPAN_UNO_GENERATED_DIR}/com
    COMMAND ${LARKSPAN_CPPUMAKER} -Gc -O${LARKSPAN_UNO_GENERATED_DIR} ${_larkspan_uno_rdbs}
    COMMAND ${CMAKE_COMMAND} -E touch ${_larkspan_uno_stamp}
    DEPENDS ${_larkspan_uno_rdbs}
    COMMENT "Generating the C++ headers of the office API"
    VERBATIM)
add_custom_target(larkspan_uno_headers DEPENDS ${_larkspan_uno_stamp})

set(_larkspan_uno_libs)
foreach(lib uno_cppuhelpergcc3 uno_cppu uno_sal uno_salhelpergcc3)
    find_library(LARKSPAN_LIB_${lib} ${lib} PATHS ${LARKSPAN_LIBREOFFICE_DIR}/sdk/lib
        NO_DEFAULT_PATH REQUIRED)
    list(APPEND _larkspan_uno_libs ${LARKSPAN_LIB_${lib}})
endforeach()

add_library(larkspan_uno INTERFACE)
add_library(Larkspan::Uno ALIAS larkspan_uno)
target_compile_definitions(larkspan_uno INTERFACE LINUX UNX CPPU_ENV=gcc3
    LARKSPAN_LIBREOFFICE_PROGRAM_DIR="${LARKSPAN_LIBREOFFICE_PROGRAM_DIR}")
target_include_directories(larkspan_uno SYSTEM INTERFACE
    ${LARKSPAN_UNO_INCLUDE_DIR} ${LARKSPAN_UNO_GENERATED_DIR})
target_link_libraries(larkspan_uno INTERFACE ${_larkspan_uno_libs})
# The UNO libraries load their siblings from the office's program folder.
target_link_options(larkspan_uno INTERFACE
    "LINKER:-rpath,${LARKSPAN_LIBREOFFICE_PROGRAM_DIR}")
add_dependencies(larkspan_uno larkspan_uno_headers)
