# A cross-built package: its architecture is the target's, and CPack's
# dpkg-shlibdeps reads the target's libraries from the sysroot.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORVA_DEB_ARCH})
set(quorva_shlibdeps ${CMAKE_CURRENT_SOURCE_DIR}/shlibdeps-sysroot ${QUORVA_SYSROOT} ${QUORVA_DEB_ARCH})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackCross.cmake
     CONTENT "set(SHLIBDEPS_EXECUTABLE \"@quorva_shlibdeps@\")\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackCross.cmake)
