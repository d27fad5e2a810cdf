# Sanitizers apply to the whole tree so that the core, the tools and the tests agree on the ABI.
if(QUENBY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer cannot share a build with AddressSanitizer, so it has a tree of its own.
if(QUENBY_SANITIZE_THREAD)
    if(QUENBY_SANITIZE)
        message(FATAL_ERROR "QUENBY_SANITIZE and QUENBY_SANITIZE_THREAD exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
