# cmake -DBUILD=dir -DSTAGING=dir -DDESTINATION=dir -P install_moved.cmake:
# installs the build BUILD into the fresh folder STAGING, then moves it to
# DESTINATION, so that what runs from DESTINATION shows that the install
# still works elsewhere than where it was made.
file(REMOVE_RECURSE ${STAGING} ${DESTINATION})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGING} COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${STAGING} ${DESTINATION})
