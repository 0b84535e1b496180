# PHONEDOR.COM and the DOS test helper RUNDOOR.COM beside the Linux program, built as a project of
# their own with the 16-bit toolchain, when g++ can target it (g++-multilib gives the headers).
# PHONEDOOR_COM is the door's path, set whether or not it can be built. The version and the warning
# rule are the Linux build's.
set(PHONEDOOR_COM ${CMAKE_BINARY_DIR}/PHONEDOR.COM)
set(PHONEDOOR_RUNDOOR ${CMAKE_BINARY_DIR}/RUNDOOR.COM)
execute_process(COMMAND sh -c "echo '#include <cstdint>' | g++ -m16 -ffreestanding -x c++ -fsyntax-only -"
                RESULT_VARIABLE PHONEDOOR_M16_MISSING OUTPUT_QUIET ERROR_QUIET)
if(PHONEDOOR_M16_MISSING)
  message(STATUS "No 16-bit x86 target for g++ (g++-multilib): PHONEDOR.COM is not built")
  return()
endif()
include(ExternalProject)
ExternalProject_Add(phonedor_com
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/platform/dos
  BINARY_DIR ${CMAKE_BINARY_DIR}/dos
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos-i386.cmake
             -DPHONEDOOR_TOP=${CMAKE_SOURCE_DIR} -DPHONEDOOR_OUTPUT_DIR=${CMAKE_BINARY_DIR}
             -DPHONEDOOR_VERSION=${PROJECT_VERSION} -DPHONEDOOR_WERROR=${PHONEDOOR_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${PHONEDOOR_COM} ${PHONEDOOR_RUNDOOR})
