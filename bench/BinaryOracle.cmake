# binary_oracle (bench/binary_oracle.cpp): binaryformat::IdentifyBinaryFormat
# checked against libmagic over a real folder tree. Included from tests/engine,
# whose test engine.binary_formats_system runs it, and from bench, so it is built
# when either is; the first to include it defines it. Needs libmagic (Debian:
# libmagic-dev); without it the program and its test are left out.
if(NOT TARGET binary_oracle)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LIBMAGIC IMPORTED_TARGET libmagic)
  endif()
  if(LIBMAGIC_FOUND)
    add_executable(binary_oracle ${PROJECT_SOURCE_DIR}/bench/binary_oracle.cpp)
    target_link_libraries(binary_oracle PRIVATE sokuro_engine PkgConfig::LIBMAGIC)
  else()
    message(STATUS "libmagic not found (Debian: libmagic-dev): binary_oracle is not built")
  endif()
endif()
