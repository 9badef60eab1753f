# Cross build for 32-bit ARM (armhf: ARMv7, hard-float VFPv3-D16) with Debian's
# cross toolchain and the multiarch armhf libraries under /usr/lib/arm-linux-gnueabihf.
# Programs built here run on this machine through qemu's user-mode emulator,
# so ctest, test discovery and the end-to-end runs work as on the host.
#   scripts/setup-deps --armhf   installs the compiler, the libraries and qemu
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TRUCKDUEL_TRIPLET arm-linux-gnueabihf)
set(CMAKE_LIBRARY_ARCHITECTURE ${TRUCKDUEL_TRIPLET})

set(CMAKE_C_COMPILER ${TRUCKDUEL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TRUCKDUEL_TRIPLET}-g++)
set(PKG_CONFIG_EXECUTABLE ${TRUCKDUEL_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the armhf root")

# Debian's multiarch layout keeps the armhf libraries beside the host's in
# /usr; the library architecture above makes CMake look in the armhf folders.
# Programs (compilers, code generators) come from the host, everything else
# from the target only.
set(CMAKE_FIND_ROOT_PATH /usr/${TRUCKDUEL_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Run target programs through qemu. Its library root is the multiarch one
# ("/": the armhf loader /lib/ld-linux-armhf.so.3 and the libraries under
# /usr/lib/arm-linux-gnueabihf), not the cross toolchain's
# /usr/arm-linux-gnueabihf: that one holds its own build of the C library,
# and its loader with the multiarch libc beside it crashes in new threads
# and forked children.
# GL draws with Mesa's plain software rasteriser there: the JIT one
# (llvmpipe) generates ARM code that comes out wrong in the emulator (lights
# and shadows missing from the pictures), the plain one (softpipe) draws what
# the host draws, and faster.
find_program(TRUCKDUEL_QEMU NAMES qemu-arm-static qemu-arm)
if(TRUCKDUEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRUCKDUEL_QEMU} -L / -E GALLIUM_DRIVER=softpipe)
endif()
