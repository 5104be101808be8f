# The generators that write the compiled-in tables run on the build machine.
# QUORVA_GEN_CONTEXT and QUORVA_PACK_ASSETS are what custom commands run and
# depend on. Natively those are the tools' own targets. A cross build compiles the tools for its target as well (their unit
# tests run there), but runs copies built for the build machine, from the same
# sources, in a nested native build of this project.
if(NOT CMAKE_CROSSCOMPILING)
  set(QUORVA_GEN_CONTEXT quorva-gen-context)
  set(QUORVA_PACK_ASSETS quorva-pack-assets)
  return()
endif()

include(ExternalProject)
set(native_dir ${CMAKE_BINARY_DIR}/native-tools)
set(QUORVA_GEN_CONTEXT ${native_dir}/tools/quorva-gen-context)
set(QUORVA_PACK_ASSETS ${native_dir}/tools/quorva-pack-assets)
# The nested build must not see the cross build's pkg-config settings.
ExternalProject_Add(quorva_native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${native_dir}
  CONFIGURE_COMMAND
    ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_SYSROOT_DIR
    ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S <SOURCE_DIR> -B <BINARY_DIR> -DCMAKE_BUILD_TYPE=Release
    -DQUORVA_TESTS=OFF -DQUORVA_AUTOMATION=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target quorva-gen-context quorva-pack-assets
  BUILD_BYPRODUCTS ${QUORVA_GEN_CONTEXT} ${QUORVA_PACK_ASSETS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
