# Sanitizers apply to the whole tree so that the core, the tools and the tests agree on the ABI.
if(QUENBY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
