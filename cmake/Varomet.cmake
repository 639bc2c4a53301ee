# One function per kind of target: warnings, defines and sanitizers are set once here.
function(varomet_common target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VAROMET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    VAROMET_VERSION="${PROJECT_VERSION}")
  if(VAROMET_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(VAROMET_FUZZ)
    # The libraries under the fuzz targets carry the sanitizers too, so their memory errors show.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# varomet_library(name SOURCES ... DEPS ...)
function(varomet_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  varomet_common(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

function(varomet_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  varomet_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  add_dependencies(${name} varomet_resources)
endfunction()

# varomet_forbid_links(target LIBS...): configuring fails when `target` links any of LIBS,
# directly or through the libraries it links. Keeps the computing libraries free of widgets.
function(varomet_forbid_links target)
  set(_seen)
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_aliased ${_t} ALIASED_TARGET)
    if(_aliased)
      list(APPEND _todo ${_aliased})
    endif()
    foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_libs ${_t} ${_prop})
      if(_libs)
        list(APPEND _todo ${_libs})
      endif()
    endforeach()
  endwhile()
  foreach(_lib ${ARGN})
    if(_lib IN_LIST _seen)
      message(FATAL_ERROR "${target} must not link ${_lib}")
    endif()
  endforeach()
endfunction()

# varomet_test(name [CORE] SOURCES ... DEPS ... [PROPERTIES ...]): one GoogleTest binary, its
# cases discovered by CTest; PROPERTIES are added to every case (fixtures, locks). CORE tests run
# under a QCoreApplication and link no widgets.
function(varomet_test name)
  cmake_parse_arguments(A "CORE" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  varomet_common(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VAROMET_BIN_DIR})
  if(A_CORE)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock varomet_testmain_core)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock varomet_testmain)
  endif()
  target_compile_definitions(${name} PRIVATE
    VAROMET_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VAROMET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VAROMET_BIN_DIR="${VAROMET_BIN_DIR}")
  add_dependencies(${name} varomet_resources)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${VAROMET_BIN_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${A_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(varomet_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  varomet_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

function(varomet_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  varomet_common(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin)
  set_property(GLOBAL APPEND PROPERTY VAROMET_FUZZ_TARGETS ${name})
endfunction()
