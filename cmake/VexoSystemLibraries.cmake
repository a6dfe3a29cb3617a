# ICU and libcrypto as the libraries link them: shared, or from their static archives in a program that sets
# the VEXO_STATIC_SYSTEM_LIBRARIES property. A short-lived program (vexotresk-cli) then spends no start-up
# time loading them and binding their thousands of symbols; programs that load Qt, which brings the shared
# ICU anyway, keep the shared libraries.
include(CheckLinkerFlag)

find_library(VEXO_ICUI18N_ARCHIVE NAMES libicui18n.a)
find_library(VEXO_ICUUC_ARCHIVE NAMES libicuuc.a)
find_library(VEXO_ICUDATA_ARCHIVE NAMES libicudata.a)
find_library(VEXO_CRYPTO_ARCHIVE NAMES libcrypto.a)
mark_as_advanced(VEXO_ICUI18N_ARCHIVE VEXO_ICUUC_ARCHIVE VEXO_ICUDATA_ARCHIVE VEXO_CRYPTO_ARCHIVE)

set(_vexo_static "$<BOOL:$<TARGET_PROPERTY:VEXO_STATIC_SYSTEM_LIBRARIES>>")
set(_vexo_shared "$<NOT:${_vexo_static}>")

add_library(vexo-icu INTERFACE)
add_library(vexo-crypto INTERFACE)
if(VEXO_ICUI18N_ARCHIVE AND VEXO_ICUUC_ARCHIVE AND VEXO_ICUDATA_ARCHIVE)
  # The data goes in from its archive too: the shared data library's one symbol would be copied whole into
  # the program at start by a copy relocation.
  target_link_libraries(vexo-icu INTERFACE
    "$<${_vexo_static}:${VEXO_ICUI18N_ARCHIVE}>" "$<${_vexo_static}:${VEXO_ICUUC_ARCHIVE}>"
    "$<${_vexo_static}:${VEXO_ICUDATA_ARCHIVE}>" "$<${_vexo_static}:${CMAKE_DL_LIBS}>"
    "$<${_vexo_shared}:ICU::i18n>" "$<${_vexo_shared}:ICU::uc>")
  target_include_directories(vexo-icu SYSTEM INTERFACE ${ICU_INCLUDE_DIRS})
else()
  target_link_libraries(vexo-icu INTERFACE ICU::i18n ICU::uc)
endif()
if(VEXO_CRYPTO_ARCHIVE)
  target_link_libraries(vexo-crypto INTERFACE
    "$<${_vexo_static}:${VEXO_CRYPTO_ARCHIVE}>" "$<${_vexo_static}:${CMAKE_DL_LIBS}>"
    "$<${_vexo_static}:Threads::Threads>" "$<${_vexo_shared}:OpenSSL::Crypto>")
  target_include_directories(vexo-crypto SYSTEM INTERFACE ${OPENSSL_INCLUDE_DIR})
else()
  target_link_libraries(vexo-crypto INTERFACE OpenSSL::Crypto)
endif()

# Makes `target` a program with the static ICU and libcrypto, the C++ runtime linked in, packed relative
# relocations and no unused sections: what its start-up costs is then mostly the kernel's. The shared C++
# runtime alone asks the loader to bind some two thousand symbols at every start.
function(vexo_link_for_fast_start target)
  set_target_properties(${target} PROPERTIES VEXO_STATIC_SYSTEM_LIBRARIES ON)
  check_linker_flag(CXX "-static-libstdc++" VEXO_LINKER_STATIC_LIBSTDCXX)
  # The shared formatting library would bring the shared C++ runtime back, a second copy beside the one linked
  # in: the program builds that library's compiled part itself (FormatRuntime.cpp, for its major version 9),
  # and --as-needed leaves the shared one out. Sanitizer runtimes replace the allocator and hook the shared C++
  # runtime: such builds keep it shared.
  if(VEXO_LINKER_STATIC_LIBSTDCXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize"
     AND fmt_VERSION VERSION_GREATER_EQUAL 9 AND fmt_VERSION VERSION_LESS 10)
    target_link_options(${target} PRIVATE "-static-libstdc++" "-static-libgcc" "-Wl,--as-needed")
  endif()
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VEXO_LINKER_PACKS_RELATIVE_RELOCS)
  if(VEXO_LINKER_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE "-Wl,-z,pack-relative-relocs")
  endif()
  target_link_options(${target} PRIVATE "-Wl,-O1" "-Wl,--gc-sections")
endfunction()
