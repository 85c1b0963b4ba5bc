# Warnings are errors everywhere; sanitizers are chosen per build folder.
# The fuzz build uses clang, whose warnings differ from gcc's; it keeps the
# warnings but does not fail on them.
function(lintrova_compiler_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
    -Wformat=2)
  if(NOT LINTROVA_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# libFuzzer: everything is built with coverage instrumentation and
# AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz programs
# link the fuzzer's own main.
if(LINTROVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LINTROVA_FUZZ needs clang (CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(LINTROVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(LINTROVA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT LINTROVA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LINTROVA_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Hardening for the optimised builds that are shipped: position-independent
# executables, stack protection, checked string and memory calls, and a
# read-only relocation table bound at start. The sanitizer and fuzz builds
# leave them out: the sanitizers replace these checks and warn about
# _FORTIFY_SOURCE.
if(LINTROVA_SANITIZE STREQUAL "" AND NOT LINTROVA_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
