# Front end: type-check and bundle ui/ with Vite into the build tree, where the
# asset packer picks it up. Nothing is written into the source tree.
set(QUORVA_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(QUORVA_FRONTEND_STAMP ${CMAKE_BINARY_DIR}/frontend.stamp)

# Node.js 20.19 or newer. One that install-deps had to fetch (when the system's
# is older) comes first; it is looked up afresh at every configure.
find_program(QUORVA_NODE node HINTS ${CMAKE_SOURCE_DIR}/build/node/bin NO_CACHE REQUIRED)
execute_process(COMMAND ${QUORVA_NODE} --version OUTPUT_VARIABLE quorva_node_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^v" "" quorva_node_version "${quorva_node_version}")
if(quorva_node_version VERSION_LESS 20.19)
  message(FATAL_ERROR "Node.js ${quorva_node_version} (${QUORVA_NODE}) is too old: the front-end "
                      "tools need 20.19 or newer, which scripts/install-deps brings")
endif()
# The locked, installed tools only, run by that Node whatever PATH says.
set(quorva_npm_bin ${CMAKE_SOURCE_DIR}/node_modules/.bin)

if(QUORVA_DEV_SERVER)
  # The dev server serves the front end (scripts/dev); the table stays empty,
  # so editing ui/ never rebuilds the host.
  set(QUORVA_DIST_DIR ${CMAKE_BINARY_DIR}/dist-none)
  file(MAKE_DIRECTORY ${QUORVA_DIST_DIR})
  add_custom_command(OUTPUT ${QUORVA_FRONTEND_STAMP}
                     COMMAND ${CMAKE_COMMAND} -E touch ${QUORVA_FRONTEND_STAMP})
  add_custom_target(quorva_frontend ALL DEPENDS ${QUORVA_FRONTEND_STAMP})
  return()
endif()
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/node_modules/.bin/vite)
  message(WARNING "node_modules is missing: run scripts/install-deps before building the front end")
endif()

# A bench build's page carries the start-up marks of bench/run's timeline.
set(quorva_vite_mode production)
if(QUORVA_BENCH_MARKS)
  set(quorva_vite_mode bench)
endif()

file(GLOB_RECURSE quorva_frontend_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/ui/* ${CMAKE_SOURCE_DIR}/public/*)

add_custom_command(
  OUTPUT ${QUORVA_FRONTEND_STAMP}
  COMMAND ${QUORVA_NODE} ${quorva_npm_bin}/tsc --noEmit -p tsconfig.json
  COMMAND ${QUORVA_NODE} ${quorva_npm_bin}/vite build --mode ${quorva_vite_mode} --logLevel warn --outDir ${QUORVA_DIST_DIR} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${QUORVA_FRONTEND_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${quorva_frontend_sources}
          ${CMAKE_SOURCE_DIR}/index.html
          ${CMAKE_SOURCE_DIR}/vite.config.ts
          ${CMAKE_SOURCE_DIR}/tsconfig.json
          ${CMAKE_SOURCE_DIR}/package.json
          ${CMAKE_SOURCE_DIR}/package-lock.json
  COMMENT "Building the front end into ${QUORVA_DIST_DIR}"
  VERBATIM)
add_custom_target(quorva_frontend ALL DEPENDS ${QUORVA_FRONTEND_STAMP})

if(QUORVA_TESTS)
  # One CTest test per Vitest file, so a failure names its suite.
  file(GLOB_RECURSE quorva_vitest_files CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/ui/*.test.ts ${CMAKE_SOURCE_DIR}/ui/*.test.tsx)
  foreach(test_file IN LISTS quorva_vitest_files)
    string(REGEX REPLACE "^ui/" "" test_name ${test_file})
    string(REGEX REPLACE "\\.test\\.tsx?$" "" test_name ${test_name})
    string(REPLACE "/" "." test_name ${test_name})
    add_test(NAME frontend.${test_name}
             COMMAND ${QUORVA_NODE} ${quorva_npm_bin}/vitest run ${test_file}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(frontend.${test_name} PROPERTIES LABELS frontend TIMEOUT 300)
  endforeach()
endif()
