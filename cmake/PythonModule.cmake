# Whether the Python module is built: by default when Debian's pybind11 is there, and not under
# the sanitizers, whose runtime must come first in the process (a Python host loads it last).
# The module is for Debian's own interpreter and numpy, whatever python3 the PATH finds first.
set(QUENBY_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
set(PYTHON_EXECUTABLE ${QUENBY_PYTHON} CACHE FILEPATH "" FORCE)
find_package(pybind11 CONFIG QUIET)
set(quenby_python_default OFF)
if(pybind11_FOUND AND NOT QUENBY_SANITIZE AND NOT QUENBY_SANITIZE_THREAD)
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
