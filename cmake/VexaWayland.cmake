# Wayland protocol code generated with wayland-scanner from the copies in protocols/.
#
#   vexa_wayland_client_protocol(target protocol-name)
#
# adds protocols/<protocol-name>.xml's client code to `target` and its header
# "<protocol-name>-client-protocol.h" to the target's include path.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

function(vexa_wayland_client_protocol target protocol)
  set(xml "${PROJECT_SOURCE_DIR}/protocols/${protocol}.xml")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(header "${out}/${protocol}-client-protocol.h")
  set(code "${out}/${protocol}-protocol.c")
  add_custom_command(OUTPUT "${header}" "${code}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
    COMMAND ${WAYLAND_SCANNER} client-header "${xml}" "${header}"
    COMMAND ${WAYLAND_SCANNER} private-code "${xml}" "${code}"
    DEPENDS "${xml}"
    COMMENT "wayland-scanner ${protocol}")
  target_sources(${target} PRIVATE "${header}" "${code}")
  target_include_directories(${target} PRIVATE "${out}")
endfunction()
