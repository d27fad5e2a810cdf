# Whether the Python module is built: by default when Debian's pybind11 is there. Under
# AddressSanitizer its runtime must come first in the process, which a Python host cannot arrange:
# the tests preload it (with GCC's libstdc++, whose throw it intercepts), and skip leak checks, as
# the interpreter keeps its objects to the end. ThreadSanitizer's cannot be preloaded so: no module.
# The module is for Debian's own interpreter and numpy, whatever python3 the PATH finds first.
set(QUENBY_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
set(PYTHON_EXECUTABLE ${QUENBY_PYTHON} CACHE FILEPATH "" FORCE)
find_package(pybind11 CONFIG QUIET)
set(quenby_python_default OFF)
if(pybind11_FOUND AND NOT QUENBY_SANITIZE_THREAD
   AND (NOT QUENBY_SANITIZE OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
    set(quenby_python_default ON)
endif()
option(QUENBY_BUILD_PYTHON "Build the Python module (Debian's pybind11-dev)" ${quenby_python_default})
if(QUENBY_BUILD_PYTHON)
    if(NOT pybind11_FOUND)
        find_package(pybind11 CONFIG REQUIRED)
    endif()
    # The module is a shared object holding the core's static libraries. Without interposition
    # the position-independent core inlines as the programs' did.
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fno-semantic-interposition)
endif()

# What the module's tests run with: the build tree's package, and the sanitizer's preloads.
set(QUENBY_PYTHON_TEST_ENVIRONMENT PYTHONPATH=${PROJECT_BINARY_DIR}/python PYTHONDONTWRITEBYTECODE=1)
if(QUENBY_BUILD_PYTHON AND QUENBY_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE quenby_asan OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                    OUTPUT_VARIABLE quenby_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND QUENBY_PYTHON_TEST_ENVIRONMENT "LD_PRELOAD=${quenby_asan}:${quenby_libstdcxx}"
         ASAN_OPTIONS=detect_leaks=0)
endif()
