# Puts a shared module's file into the programs that link the returned
# object, as read-only data between _binary_<target>_so_start and _end
# (platform/EmbeddedModule.h opens it). The linker does it rather than the
# compiler: the compiler cache would not see a changed module behind an
# .incbin.
#   kvx_embed_module(TARGET OUTPUT_VARIABLE)
function(kvx_embed_module target out_var)
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/${target}_data.o)
  add_custom_command(OUTPUT ${data}
    COMMAND ${CMAKE_LINKER} -r -b binary -z noexecstack -o ${target}_data.o ${target}.so
    COMMAND ${CMAKE_OBJCOPY} --rename-section .data=.rodata,alloc,load,readonly,data,contents ${target}_data.o
    DEPENDS ${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Putting ${target} into the program"
    VERBATIM)
  set(${out_var} ${data} PARENT_SCOPE)
endfunction()
