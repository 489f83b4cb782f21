# Installation (cmake --install build --prefix P): the layers' shared libraries with their
# SONAME, the public headers under include/zebnotas/ with the include paths a host writes in
# the tree, the shipped data under share/zebnotas/, a CMake package (zebnotas::zebnotas and
# the lower layers) and a pkg-config file. The outside libraries stay private: the installed
# headers include none of theirs.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(ZEB_INSTALL_EXAMPLES "Install emitir-nfe and the simulator into bin/" OFF)

set(ZEB_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zebnotas)
set(ZEB_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zebnotas)

# The runtime finds the installed data from its own library's folder, wherever --prefix
# puts the two.
file(RELATIVE_PATH ZEB_DATA_FROM_LIB /P/${CMAKE_INSTALL_LIBDIR} /P/${ZEB_INSTALL_DATADIR})
target_compile_definitions(zebruntime PRIVATE ZEB_DATA_FROM_LIB="${ZEB_DATA_FROM_LIB}/")

# Layers bottom up; a layer whose folders hold no code yet is no library to install.
set(ZEB_INSTALLED_LAYERS)
foreach(lib zebruntime zebobjects zebrecordset zebnucleo velkor ormitex zebponte zebnotas)
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${lib} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                            INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    list(APPEND ZEB_INSTALLED_LAYERS ${lib})
  endif()
endforeach()

# Headers of the folders a host includes; the server's own folder (platform/velkor) is the
# only one whose headers name outside libraries, and no installed header includes it.
foreach(dir platform/runtime platform/objects platform/recordset platform/nucleo platform/ormitex
            binding core events printing datasets rules typed cle packages)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir})
    install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zebnotas/${dir}
            FILES_MATCHING PATTERN "*.h")
  endif()
endforeach()

install(DIRECTORY templates/ DESTINATION ${ZEB_INSTALL_DATADIR}/templates)
install(DIRECTORY servers/ DESTINATION ${ZEB_INSTALL_DATADIR}/servers)
install(DIRECTORY schemas/ DESTINATION ${ZEB_INSTALL_DATADIR}/schemas
        FILES_MATCHING PATTERN "Mapping.txt" PATTERN "README.md" PATTERN "*_zeb_*.xsd")
install(PROGRAMS scripts/install-schemas DESTINATION ${ZEB_INSTALL_DATADIR})

# The examples are the install component "examples": installed by default only with
# ZEB_INSTALL_EXAMPLES, else by cmake --install build --component examples.
if(TARGET emitir-nfe)
  set_target_properties(emitir-nfe simulador-sefaz PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  if(ZEB_INSTALL_EXAMPLES)
    install(TARGETS emitir-nfe simulador-sefaz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT examples)
  else()
    install(TARGETS emitir-nfe simulador-sefaz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT examples
            EXCLUDE_FROM_ALL)
  endif()
endif()

# The package: imported targets of the installed layers, linked as the layers link each
# other (the server library is loaded by the binding and needs no link of the host).
set(ZEB_PACKAGE_TARGETS "")
foreach(lib IN LISTS ZEB_INSTALLED_LAYERS)
  set(deps)
  get_target_property(links ${lib} LINK_LIBRARIES)
  foreach(l IN LISTS links)
    if(l IN_LIST ZEB_INSTALLED_LAYERS)
      list(APPEND deps zebnotas::${l})
    endif()
  endforeach()
  string(APPEND ZEB_PACKAGE_TARGETS "zeb_import(${lib} \"${deps}\")\n")
endforeach()
configure_package_config_file(cmake/zebnotasConfig.cmake.in ${CMAKE_BINARY_DIR}/zebnotasConfig.cmake
                              INSTALL_DESTINATION ${ZEB_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR ZEB_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zebnotasConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zebnotasConfig.cmake ${CMAKE_BINARY_DIR}/zebnotasConfigVersion.cmake
        DESTINATION ${ZEB_INSTALL_CMAKEDIR})

# pkg-config: the layers a host links, top down.
set(ZEB_PC_LIBS "")
foreach(lib zebnotas zebponte zebnucleo zebrecordset ormitex zebobjects zebruntime)
  if(lib IN_LIST ZEB_INSTALLED_LAYERS)
    string(APPEND ZEB_PC_LIBS " -l${lib}")
  endif()
endforeach()
# The prefix is found from the file's own place, so the file holds wherever --prefix puts it.
file(RELATIVE_PATH ZEB_PC_PREFIX /P/${CMAKE_INSTALL_LIBDIR}/pkgconfig /P)
configure_file(cmake/zebnotas.pc.in ${CMAKE_BINARY_DIR}/zebnotas.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zebnotas.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
