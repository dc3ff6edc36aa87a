# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening build flags (as dpkg-buildflags gives them) for the programs and libraries
# that ship: fortified libc calls, a strong stack protector, read-only relocations bound at start,
# position-independent executables. Sanitizer and fuzzing builds bring their own instrumentation.
if(VEXA_SANITIZE OR VEXA_SANITIZE_THREAD OR VEXA_FUZZ)
  return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Fortified calls need the optimiser; a Debug build without it would only warn.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)
