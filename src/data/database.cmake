# The delivered database and its fixtures.
#
# Included from the project: defines the target tavo_database, which builds
#   devov-delivered.uvu  the pristine delivered file, remade whenever devov.sql changes
#   old-layout.uvu       the same before the upgrade tool's rows (a test fixture)
#   devov.uvu            the books beside the programs: seeded once, never replaced
# in the top build directory.
#
# Run as a script (cmake -DTAVO_DB_ACTION=... -P database.cmake) it does the
# steps of the target, so that no half-written file is ever left behind.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(TAVO_DB_ACTION STREQUAL "build")
        # SQL applied to BASE (or to a new file) gives OUT.
        set(tmp "${OUT}.tmp")
        file(REMOVE "${tmp}" "${tmp}-journal")
        if(BASE)
            file(COPY_FILE "${BASE}" "${tmp}")
        endif()
        execute_process(
            COMMAND "${SQLITE3}" -batch -bail "${tmp}"
            INPUT_FILE "${SQL}"
            RESULT_VARIABLE rc
            ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
            file(REMOVE "${tmp}" "${tmp}-journal")
            message(FATAL_ERROR "${SQL}: ${err}")
        endif()
        file(RENAME "${tmp}" "${OUT}")
    elseif(TAVO_DB_ACTION STREQUAL "seed")
        # DST may already hold a shop's books: only a missing file is created.
        if(NOT EXISTS "${DST}")
            file(COPY_FILE "${SRC}" "${DST}.tmp")
            file(RENAME "${DST}.tmp" "${DST}")
            message(STATUS "Created ${DST}")
        endif()
    else()
        message(FATAL_ERROR "unknown TAVO_DB_ACTION '${TAVO_DB_ACTION}'")
    endif()
    return()
endif()

set(TAVO_DELIVERED_DB "${CMAKE_BINARY_DIR}/devov-delivered.uvu")
set(TAVO_OLD_LAYOUT_DB "${CMAKE_BINARY_DIR}/old-layout.uvu")
set(TAVO_BOOKS_DB "${CMAKE_BINARY_DIR}/devov.uvu")
set(_tavo_db_script "${CMAKE_CURRENT_LIST_FILE}")
set(_tavo_db_sql "${CMAKE_CURRENT_LIST_DIR}/devov.sql")
cmake_path(SET _tavo_old_sql NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../../tests/data/old_layout.sql")

add_custom_command(
    OUTPUT "${TAVO_DELIVERED_DB}"
    COMMAND "${CMAKE_COMMAND}" -DTAVO_DB_ACTION=build
            "-DSQLITE3=${SQLITE3_EXECUTABLE}" "-DSQL=${_tavo_db_sql}" "-DOUT=${TAVO_DELIVERED_DB}"
            -P "${_tavo_db_script}"
    DEPENDS "${_tavo_db_sql}" "${_tavo_db_script}"
    COMMENT "Building the delivered database devov-delivered.uvu"
    VERBATIM)

add_custom_command(
    OUTPUT "${TAVO_OLD_LAYOUT_DB}"
    COMMAND "${CMAKE_COMMAND}" -DTAVO_DB_ACTION=build
            "-DSQLITE3=${SQLITE3_EXECUTABLE}" "-DSQL=${_tavo_old_sql}"
            "-DBASE=${TAVO_DELIVERED_DB}" "-DOUT=${TAVO_OLD_LAYOUT_DB}"
            -P "${_tavo_db_script}"
    DEPENDS "${TAVO_DELIVERED_DB}" "${_tavo_old_sql}" "${_tavo_db_script}"
    COMMENT "Building the earlier-layout fixture old-layout.uvu"
    VERBATIM)

# devov.uvu is deliberately no output or byproduct: a clean must not delete the books.
add_custom_target(tavo_database ALL
    COMMAND "${CMAKE_COMMAND}" -DTAVO_DB_ACTION=seed
            "-DSRC=${TAVO_DELIVERED_DB}" "-DDST=${TAVO_BOOKS_DB}"
            -P "${_tavo_db_script}"
    DEPENDS "${TAVO_DELIVERED_DB}" "${TAVO_OLD_LAYOUT_DB}"
    COMMENT "Seeding devov.uvu beside the programs if there is none"
    VERBATIM)

# The package installs the delivered file as a template only; its maintainer scripts make
# the books from it where there are none (cmake/Package.cmake).
