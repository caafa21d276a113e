# Dependencies between the core libraries point down (ui, core, platform):
# a cycle between them is a design fault that a static link hides. The
# configure step fails on one, naming every cycle it finds.
#
# qb_find_library_cycles(<out> <libraries>): the cycles among <libraries>,
# where the direct dependencies of library L are the list in variable
# QB_DEPS_<L> (names outside <libraries> are ignored). Each cycle comes back
# as one text "a -> b -> a"; <out> is empty when there is none.
function(qb_find_library_cycles out libraries)
  set(_qb_cycles "")
  foreach(lib IN LISTS libraries)
    set(_qb_state_${lib} "")
  endforeach()
  foreach(lib IN LISTS libraries)
    if(_qb_state_${lib} STREQUAL "")
      _qb_visit_library(${lib} "")
    endif()
  endforeach()
  set(${out} "${_qb_cycles}" PARENT_SCOPE)
endfunction()

# Depth-first walk; a library reached again while still open closes a cycle.
# Runs in the caller's scope (a macro), so the states and the found cycles
# are shared by the whole walk.
macro(_qb_visit_library lib stack)
  set(_qb_state_${lib} open)
  set(_qb_stack_${lib} ${stack} ${lib})
  foreach(_qb_dep_${lib} IN LISTS QB_DEPS_${lib})
    set(_qb_dep "${_qb_dep_${lib}}")
    if(NOT _qb_dep IN_LIST libraries)
      continue()
    endif()
    if(_qb_state_${_qb_dep} STREQUAL "open")
      list(FIND _qb_stack_${lib} ${_qb_dep} _qb_at)
      list(SUBLIST _qb_stack_${lib} ${_qb_at} -1 _qb_cycle)
      list(APPEND _qb_cycle ${_qb_dep})
      list(JOIN _qb_cycle " -> " _qb_text)
      list(APPEND _qb_cycles "${_qb_text}")
    elseif(_qb_state_${_qb_dep} STREQUAL "")
      _qb_visit_library(${_qb_dep} "${_qb_stack_${lib}}")
    endif()
  endforeach()
  set(_qb_state_${lib} done)
endmacro()

# qb_check_core_library_cycles(): fails the configure step when the core
# libraries declared so far (qb_core_library) depend on each other in a cycle.
function(qb_check_core_library_cycles)
  get_property(libraries GLOBAL PROPERTY QB_CORE_LIBRARIES)
  foreach(lib IN LISTS libraries)
    get_target_property(QB_DEPS_${lib} ${lib} LINK_LIBRARIES)
    if(NOT QB_DEPS_${lib})
      set(QB_DEPS_${lib} "")
    endif()
  endforeach()
  qb_find_library_cycles(cycles "${libraries}")
  if(cycles)
    list(JOIN cycles "\n  " text)
    message(FATAL_ERROR "Core libraries depend on each other in a cycle:\n  ${text}\n"
                        "Move the shared types down or call up through an interface declared below.")
  endif()
endfunction()
