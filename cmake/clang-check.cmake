# Builds the sources with processor-specific code (target attributes, intrinsics, processor checks,
# files compiled for a processor feature) with clang as well, from the tree's own compile commands,
# and runs the vector functions' test with clang's build of them. Clang checks vector arguments
# against the callee's processor features and decides how they are passed from the flags of the
# whole file, so code GCC takes can fail to build there, or pass SLEEF its vectors where it does not
# look for them. A syntax-only pass sees neither.
# cmake -DCLANGXX=... -DBUILD_DIR=... -DSOURCE_DIR=... -DQT_TEST=... -DQT_CORE=... -DSLEEF=...
#       -P clang-check.cmake
cmake_minimum_required(VERSION 3.19)

file(READ ${BUILD_DIR}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
set(work ${BUILD_DIR}/clang-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

set(vectorObjects "")
set(compiled 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    string(JSON directory GET "${commands}" ${i} directory)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    # The compiler (and any launcher) first, "-o object" somewhere after it.
    separate_arguments(arguments UNIX_COMMAND "${command}")
    set(compiler "")
    list(GET arguments 0 first)
    while(NOT first MATCHES "^-")
        set(compiler ${first})
        list(POP_FRONT arguments)
        list(GET arguments 0 first)
    endwhile()
    list(FIND arguments "-o" at)
    math(EXPR objectAt "${at} + 1")
    list(GET arguments ${objectAt} treeObject)
    list(REMOVE_AT arguments ${at} ${objectAt})
    if(relative STREQUAL "tests/math/tst_vectormath.cpp")
        # The test itself as the tree built it: its sample of arguments is the tree's own.
        get_filename_component(testObject ${treeObject} ABSOLUTE BASE_DIR ${directory})
        set(testCompiler ${compiler})
        set(sanitizers "")
        foreach(argument IN LISTS arguments)
            if(argument MATCHES "^-fsanitize=")
                list(APPEND sanitizers ${argument})
            endif()
        endforeach()
        continue()
    endif()
    if(NOT relative MATCHES "^src/.*\\.cpp$")
        continue()
    endif()
    if(NOT command MATCHES " -m(avx|fma|sse|bmi)")
        file(STRINGS ${file} specific REGEX "__attribute__\\(\\(target\\(|immintrin\\.h|__builtin_cpu_supports")
        if(NOT specific)
            continue()
        endif()
    endif()
    # Without the tree's sanitizers, as the objects are linked with the tree's own compiler, and
    # without GCC's own optimiser passes, which clang does not know.
    list(FILTER arguments EXCLUDE REGEX "^-fsanitize|^-f(no-)?tree-")
    string(REPLACE "/" "_" objectName "${relative}")
    set(object ${work}/${objectName}.o)
    execute_process(COMMAND ${CLANGXX} ${arguments} -o ${object}
        WORKING_DIRECTORY ${directory} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "clang does not build ${relative}")
    endif()
    message(STATUS "clang builds ${relative}")
    math(EXPR compiled "${compiled} + 1")
    if(relative MATCHES "^src/math/vectormath")
        list(APPEND vectorObjects ${object})
    endif()
endforeach()
if(compiled LESS 2 OR NOT vectorObjects OR NOT testObject)
    message(FATAL_ERROR "no processor-specific sources in ${BUILD_DIR}/compile_commands.json")
endif()

# The tree's test of the vector functions, with clang's build of them.
execute_process(COMMAND ${testCompiler} ${sanitizers} ${testObject} ${vectorObjects} ${QT_TEST}
        ${QT_CORE} ${SLEEF} -pthread -o ${work}/tst_vectormath
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the vector functions' test does not link with clang's build of them")
endif()
execute_process(COMMAND ${SOURCE_DIR}/cmake/run-test.sh ${work}/tst_vectormath RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the vector functions' test fails with clang's build of them")
endif()
