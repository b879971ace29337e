# Assembles a 6502 program of ours into an iNES image with ca65 / ld65.
#   orvandine_rom(TARGET name SOURCE file.s CONFIG file.cfg OUTPUT path)
function(orvandine_rom)
  cmake_parse_arguments(ROM "" "TARGET;SOURCE;CONFIG;OUTPUT" "INCLUDES" ${ARGN})
  get_filename_component(stem ${ROM_SOURCE} NAME_WE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${stem}.o)
  add_custom_command(
    OUTPUT ${ROM_OUTPUT}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -o ${object} ${ROM_SOURCE}
    COMMAND ${LD65} -C ${ROM_CONFIG} -o ${ROM_OUTPUT} ${object}
    DEPENDS ${ROM_SOURCE} ${ROM_CONFIG} ${ROM_INCLUDES}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Assembling ${stem}"
    VERBATIM)
  add_custom_target(${ROM_TARGET} ALL DEPENDS ${ROM_OUTPUT})
endfunction()
