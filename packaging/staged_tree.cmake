# Run by CPack on the staged tree before it packs it, so that the packages
# do not depend on who built them or when:
# - every directory is 0755: install() makes them with mkdir, which the
#   umask cuts down (under 027 other users could not read the package's
#   documentation);
# - every file and directory takes SOURCE_DATE_EPOCH as its time, when it is
#   set: rpm only clamps times that are newer than it, so the RPM would
#   otherwise say when each file happened to be built.
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -type d -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
