# cmake -DTOOL=velmar-db -DOUT=file -P MakeDemoDatabase.cmake: makes the demo database anew, so
# that every ctest run starts from the collection that velmar-db makes today.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${OUT} ${OUT}.part)
execute_process(COMMAND ${TOOL} create ${OUT}.part --demo RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "velmar-db create --demo failed: ${status}")
endif()
file(RENAME ${OUT}.part ${OUT})
