# The layers of the product, lowest first (docs/layers.md). A target may link only targets of its
# own layer or of the layers below it; the includes are held to the same order by
# scripts/check-layers.py, which the test suite runs.
#
# A target's layer is the first folder of the directory that defines it, or its ARROW_LAYER
# property where a target of one layer is defined in another layer's folder.
set(ARROW_LAYERS engine platform sdk legacy game screens tools app)

# The layer of `target` in `out`, or "" for targets outside the layers (tests, benchmarks,
# imported libraries).
function(arrow_layer_of target out)
  set(layer "")
  if(TARGET ${target})
    get_target_property(imported ${target} IMPORTED)
    get_target_property(explicit ${target} ARROW_LAYER)
    if(explicit)
      set(layer ${explicit})
    elseif(NOT imported)
      get_target_property(dir ${target} SOURCE_DIR)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
      string(REGEX REPLACE "/.*" "" top "${rel}")
      if(top IN_LIST ARROW_LAYERS)
        set(layer ${top})
      endif()
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(_arrow_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _arrow_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Stops the configuration at the first link that runs up a layer.
function(arrow_check_layer_links)
  _arrow_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    arrow_layer_of(${target} layer)
    if(layer STREQUAL "")
      continue()
    endif()
    list(FIND ARROW_LAYERS ${layer} rank)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      # $<TARGET_NAME_IF_EXISTS:x> and $<LINK_ONLY:x> name a target too.
      string(REGEX REPLACE "^\\$<[A-Z_]+:([^>]+)>$" "\\1" link "${link}")
      arrow_layer_of("${link}" used)
      if(used STREQUAL "")
        continue()
      endif()
      list(FIND ARROW_LAYERS ${used} used_rank)
      if(used_rank GREATER rank)
        message(FATAL_ERROR
          "${target} (layer ${layer}) links ${link} (layer ${used}), a layer above it. A lower "
          "layer tells a higher one through an interface it owns (docs/layers.md).")
      endif()
    endforeach()
  endforeach()
endfunction()
