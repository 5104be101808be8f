# Cross build for 64-bit ARM Debian (arm64) on an x86-64 Debian machine, with
# Debian's cross compilers (crossbuild-essential-arm64) against the arm64
# libraries that scripts/setup-arm64 unpacks. The build machine's own tools
# (Node, the generators of cmake/native_tools.cmake) run natively; the arm64
# executables that the build or CTest runs go through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVA_DEB_ARCH arm64)
set(QUORVA_MULTIARCH aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${QUORVA_MULTIARCH}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVA_MULTIARCH}-g++)

get_filename_component(QUORVA_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-arm64 ABSOLUTE)
if(NOT EXISTS ${QUORVA_SYSROOT}/usr/lib/${QUORVA_MULTIARCH}/pkgconfig/webkit2gtk-4.1.pc)
  message(FATAL_ERROR "No arm64 libraries in ${QUORVA_SYSROOT}: run scripts/install-deps --arm64")
endif()
# The compiler keeps its own C++ library and C headers (the cross packages);
# the sysroot gives every other header and library.
set(CMAKE_SYSROOT ${QUORVA_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${QUORVA_SYSROOT}/usr/lib/${QUORVA_MULTIARCH}/pkgconfig:${QUORVA_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${QUORVA_SYSROOT})

# Test discovery and the tests themselves run the arm64 binaries under qemu,
# which takes its dynamic loader and libraries from the sysroot. The prefix
# goes through the environment, so that what a test executes (a death test
# runs its own binary again) finds it too.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env QEMU_LD_PREFIX=${QUORVA_SYSROOT} qemu-aarch64-static)
