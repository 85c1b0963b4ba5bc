# Warnings are errors everywhere; sanitizers are chosen per build folder.
function(lintrova_compiler_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
    -Wformat=2)
endfunction()

if(LINTROVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(LINTROVA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT LINTROVA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LINTROVA_SANITIZE must be empty, 'address' or 'thread'")
endif()
