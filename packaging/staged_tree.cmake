# Run by CPack on the staged tree before it packs it: every file and
# directory takes SOURCE_DATE_EPOCH as its time, when it is set. rpm only
# clamps times that are newer than it, so the RPM would otherwise carry the
# time at which each file happened to be built.
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
