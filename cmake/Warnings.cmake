# One interface target carries the warning flags every Quenby target builds with.
add_library(quenby_warnings INTERFACE)
target_compile_options(quenby_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUENBY_WERROR)
    target_compile_options(quenby_warnings INTERFACE -Werror)
endif()
