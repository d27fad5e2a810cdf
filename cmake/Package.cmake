# The CMake package `cmake --install` puts beside the programs: the core's static libraries and
# headers, so that another program can find_package(Quenby) and link Quenby::core (or one of
# Quenby::pipeline, ::image, ::resize, ::halftone, ::quality, ::stream, ...). Headers keep their folders:
# #include "pipeline/MethodCodes.h" as in this tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUENBY_PACKAGE_FOLDERS platform parallel surface image resize halftone pipeline quality stream)
set(quenby_header_root ${CMAKE_INSTALL_INCLUDEDIR}/quenby)
set(quenby_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quenby)

add_library(quenby_core INTERFACE)
target_link_libraries(quenby_core INTERFACE quenby_pipeline quenby_quality quenby_stream)
set_target_properties(quenby_core PROPERTIES EXPORT_NAME core)
set(quenby_package_targets quenby_core quenby_warnings)
set(QUENBY_PACKAGE_FILES "")
foreach(folder IN LISTS QUENBY_PACKAGE_FOLDERS)
    set(target quenby_${folder})
    # The tree's root while building, the installed headers' root after.
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                 $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${quenby_header_root}>)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${folder})
    list(APPEND quenby_package_targets ${target})
    list(APPEND QUENBY_PACKAGE_FILES ${CMAKE_INSTALL_LIBDIR}/libquenby_${folder}.a)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/${folder} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
        install(FILES ${folder}/${header} DESTINATION ${quenby_header_root}/${folder})
        list(APPEND QUENBY_PACKAGE_FILES ${quenby_header_root}/${folder}/${header})
    endforeach()
endforeach()

install(TARGETS ${quenby_package_targets} EXPORT QuenbyTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT QuenbyTargets NAMESPACE Quenby:: DESTINATION ${quenby_package_dir})
configure_package_config_file(cmake/QuenbyConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuenbyConfig.cmake
                              INSTALL_DESTINATION ${quenby_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuenbyConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuenbyConfig.cmake
              ${PROJECT_BINARY_DIR}/QuenbyConfigVersion.cmake
        DESTINATION ${quenby_package_dir})
string(TOLOWER "${CMAKE_BUILD_TYPE}" quenby_config)
if(NOT quenby_config)
    set(quenby_config noconfig)
endif()
foreach(file QuenbyConfig.cmake QuenbyConfigVersion.cmake QuenbyTargets.cmake
             QuenbyTargets-${quenby_config}.cmake)
    list(APPEND QUENBY_PACKAGE_FILES ${quenby_package_dir}/${file})
endforeach()
