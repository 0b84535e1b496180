# The 16-bit real-mode build: g++ emitting 386 code for a DOS .COM (one 64 KB segment at 100h).
# The freestanding check of the core and the build of PHONEDOR.COM both use this file, so these
# flags are written nowhere else. The program is optimised whole at the link (-flto), which takes
# about an eighth off its size; the objects keep their machine code too (-ffat-lto-objects), so that
# the freestanding check can read what each one calls. GCC keeps the frame pointer at -Os on i386,
# where EBP-relative operands are shorter than ESP-relative ones; in 16-bit code both need the
# address-size prefix, and each function's EBP set-up costs more than it saves (about 1.6 KB in all),
# so -fomit-frame-pointer asks for it back. GCC also aligns every array of 32 bytes or more to 32,
# for vector loads the 386 does not have; -malign-data=abi keeps each at its type's own alignment,
# which takes the padding out of the image. With -mrtd a function pops its own stack arguments, once
# in its return, not after each of its calls; the entries from assembly (start.S) take none.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(PHONEDOOR_DOS_FLAGS "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-stack-protector -fomit-frame-pointer -fno-threadsafe-statics -ffunction-sections -fdata-sections \
-mregparm=3 -mpreferred-stack-boundary=2 -malign-data=abi -mrtd -flto -ffat-lto-objects \
-Wall -Wextra")
# As in the Linux build: warnings fail the build only where the project's own test runs ask for it.
if(PHONEDOOR_WERROR)
  string(APPEND PHONEDOOR_DOS_FLAGS " -Werror")
endif()
# Forced into the cache, so that a build folder configured before a change here takes the change.
set(CMAKE_CXX_FLAGS "${PHONEDOOR_DOS_FLAGS}" CACHE STRING "the 16-bit build's flags (cmake/dos-i386.cmake)" FORCE)
set(CMAKE_ASM_FLAGS_INIT "-m16")
# Release flags would add -O2 and -DNDEBUG over -Os.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "")
