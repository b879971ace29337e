# Assembles a 6502 program of ours into an iNES image with ca65 / ld65.
#   orvandine_rom(TARGET name SOURCE file.s CONFIG file.cfg OUTPUT path)
#   orvandine_rom(TARGET name SOURCES a.s b.s ... CONFIG file.cfg OUTPUT path [DBGFILE path])
# Each source is assembled on its own; the objects are linked together. With
# DBGFILE the linker also writes its debug file (labels and source lines).
function(orvandine_rom)
  cmake_parse_arguments(ROM "" "TARGET;SOURCE;CONFIG;OUTPUT;DBGFILE" "SOURCES;INCLUDES" ${ARGN})
  set(sources ${ROM_SOURCE} ${ROM_SOURCES})
  set(objects)
  set(commands)
  set(debug_info)
  set(linker_debug)
  if(ROM_DBGFILE)
    set(debug_info -g)
    set(linker_debug --dbgfile ${ROM_DBGFILE})
  endif()
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${ROM_TARGET}_${stem}.o)
    list(APPEND objects ${object})
    list(APPEND commands COMMAND ${CA65} ${debug_info} -I ${CMAKE_CURRENT_SOURCE_DIR} -o ${object} ${source})
  endforeach()
  get_filename_component(name ${ROM_OUTPUT} NAME)
  get_filename_component(folder ${ROM_OUTPUT} DIRECTORY)
  # Not every generator creates the folder of a custom command's output.
  add_custom_command(
    OUTPUT ${ROM_OUTPUT}
    BYPRODUCTS ${ROM_DBGFILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    ${commands}
    COMMAND ${LD65} -C ${ROM_CONFIG} -o ${ROM_OUTPUT} ${linker_debug} ${objects}
    DEPENDS ${sources} ${ROM_CONFIG} ${ROM_INCLUDES}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Assembling ${name}"
    VERBATIM)
  add_custom_target(${ROM_TARGET} ALL DEPENDS ${ROM_OUTPUT})
endfunction()
