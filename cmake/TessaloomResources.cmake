# Resource packs at build time (tools/respack builds tessaloom-respack).

# tl_attach_resources(TARGET MANIFEST... [BASES dir...]): after each link of
# TARGET, attaches the manifests' resources to its file. Relative files of a
# manifest are found in the BASES folders, then beside the manifest.
function(tl_attach_resources target)
  cmake_parse_arguments(ARG "" "" "BASES" ${ARGN})
  set(arguments)
  foreach(manifest IN LISTS ARG_UNPARSED_ARGUMENTS)
    list(APPEND arguments --manifest ${manifest})
  endforeach()
  foreach(base IN LISTS ARG_BASES)
    list(APPEND arguments --base ${base})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND tessaloom-respack attach $<TARGET_FILE:${target}> $<TARGET_FILE:${target}> ${arguments}
    VERBATIM)
  add_dependencies(${target} tessaloom-respack)
endfunction()

# tl_build_pack(OUTPUT file MANIFESTS file... [BASES dir...] [DEPENDS targets...]):
# a pack file built from manifests whenever one of its inputs changes.
function(tl_build_pack)
  cmake_parse_arguments(ARG "" "OUTPUT" "MANIFESTS;BASES;DEPENDS" ${ARGN})
  set(arguments)
  foreach(base IN LISTS ARG_BASES)
    list(APPEND arguments --base ${base})
  endforeach()
  get_filename_component(name ${ARG_OUTPUT} NAME)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND tessaloom-respack build ${ARG_OUTPUT} ${ARG_MANIFESTS} ${arguments}
            --depfile ${CMAKE_CURRENT_BINARY_DIR}/${name}.d
    DEPFILE ${CMAKE_CURRENT_BINARY_DIR}/${name}.d
    DEPENDS tessaloom-respack ${ARG_MANIFESTS} ${ARG_DEPENDS}
    COMMENT "Building resource pack ${name}"
    VERBATIM)
endfunction()

# tl_pack_project(OUTPUT file DESCRIPTION json FOLDER dir [DEPENDS files...]):
# packs a project description with tessaloom-pack. The description is copied
# into FOLDER first, where its media files (drawn at build time) are found.
function(tl_pack_project)
  cmake_parse_arguments(ARG "" "OUTPUT;DESCRIPTION;FOLDER" "DEPENDS" ${ARGN})
  get_filename_component(name ${ARG_DESCRIPTION} NAME)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_DESCRIPTION} ${ARG_FOLDER}/${name}
    COMMAND tessaloom-pack pack ${ARG_FOLDER}/${name} -o ${ARG_OUTPUT}
    DEPENDS tessaloom-pack ${ARG_DESCRIPTION} ${ARG_DEPENDS}
    COMMENT "Packing the project ${name}"
    VERBATIM)
endfunction()
