# Sanitizer and fuzzing builds. Both want clang; the sanitizers also work with gcc.
option(SOKURO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SOKURO_TSAN "Build with ThreadSanitizer (the reader threads' tests)" OFF)
option(SOKURO_FUZZ "Build the libFuzzer targets and their smoke runs (clang)" OFF)

if(SOKURO_SANITIZE)
  set(sokuro_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${sokuro_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${sokuro_sanitizers})
endif()

if(SOKURO_TSAN)
  if(SOKURO_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer do not go together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(SOKURO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SOKURO_FUZZ needs clang (libFuzzer)")
  endif()
  if(NOT SOKURO_SANITIZE)
    message(FATAL_ERROR "SOKURO_FUZZ needs SOKURO_SANITIZE")
  endif()
  # Coverage feedback for everything the targets call; main comes from each target.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
