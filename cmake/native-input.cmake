# The browser build cannot run the native programs: what they make (the font atlas, the
# recommended-power table) comes from the native build's folder, which make web builds first.
#   lumo_native_input(VAR "what it is" native_target)  a FILEPATH cache variable that must exist
function(lumo_native_input var what target)
  set(${var} "" CACHE FILEPATH "${what}, from the native build")
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${var}='${${var}}' does not exist: build it with the native ${target} target "
                        "(make web does)")
  endif()
endfunction()
