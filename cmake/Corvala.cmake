# Helpers shared by every folder of the source tree.

# corvala_add_library(<folder> [EXCLUDE file...] [LIBRARIES lib...])
# Builds every .cpp of src/<folder> (but the excluded ones) into the static library
# corvala_<folder>. A folder without sources yet becomes an interface library, so that
# the targets above it can already link it.
function(corvala_add_library folder)
    cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBRARIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
        list(REMOVE_ITEM headers ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    set(target corvala_${folder})
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBRARIES})
    endif()
endfunction()

# corvala_add_test(<name> SOURCES file... LIBRARIES lib...)
# One QtTest executable per topic. Each run gets its own empty HOME and XDG_CONFIG_HOME
# (made before and removed after), the offscreen platform and the C locale, and a timeout
# so that a deadlock fails instead of stalling the run. A plot file opens only through the
# probe that checks it, so every test finds the built one.
function(corvala_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # A sanitizer tree does the same work several times slower, and every plot it opens starts
    # a sanitized probe process too; the deadline stays one against a hang.
    if(CORVALA_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBRARIES})
    # tests/ holds the helpers that tests of every folder share.
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    if(TARGET corvala-plotcheck)
        add_dependencies(${name} corvala-plotcheck)
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "CORVALA_PLOTCHECK=$<TARGET_FILE:corvala-plotcheck>")
    endif()
endfunction()

# corvala_add_tests_of_folder(<folder> [LIBRARIES lib...])
# Registers every tests/<folder>/tst_<topic>.cpp against corvala_<folder>.
function(corvala_add_tests_of_folder folder)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    set(dir ${CMAKE_SOURCE_DIR}/tests/${folder})
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(test IN LISTS tests)
        get_filename_component(topic ${test} NAME_WE)
        corvala_add_test(${folder}_${topic} SOURCES ${test} LIBRARIES corvala_${folder} ${ARG_LIBRARIES})
        target_include_directories(${folder}_${topic} PRIVATE ${dir})
    endforeach()
endfunction()
