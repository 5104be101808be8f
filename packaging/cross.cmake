# A cross-built package: its architecture is the target's (the .deb's and
# the RPM's), and CPack's dpkg-shlibdeps reads the target's libraries from
# the sysroot.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORVA_DEB_ARCH})
set(quorva_shlibdeps ${CMAKE_CURRENT_SOURCE_DIR}/shlibdeps-sysroot ${QUORVA_SYSROOT} ${QUORVA_DEB_ARCH})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackCross.cmake
     CONTENT "set(SHLIBDEPS_EXECUTABLE \"@quorva_shlibdeps@\")\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackCross.cmake)
# The RPM's architecture, by rpm's name for it.
set(quorva_rpm_arch_arm64 aarch64)
if(NOT DEFINED quorva_rpm_arch_${QUORVA_DEB_ARCH})
  message(FATAL_ERROR "packaging/cross.cmake: no RPM architecture known for ${QUORVA_DEB_ARCH}")
endif()
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${quorva_rpm_arch_${QUORVA_DEB_ARCH}})
