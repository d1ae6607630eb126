# corvane_add_resources(target file_name): the module's resources
# (resources/corvane.rc and what it names) compiled into the object library
# target, for the one program or DLL whose file is file_name: the version
# block's original file name is that file's own (Corvane19X64.dll for the
# deliverable of host release 19 on 64-bit Windows). Windows builds only.
#
# An object library of its own, not sources of the DLL: the resource
# compiler takes none of our compiler options (corvane_target_defaults).
function(corvane_add_resources target file_name)
  set(dir ${PROJECT_SOURCE_DIR}/resources)
  add_library(${target} OBJECT ${dir}/corvane.rc)
  target_include_directories(${target} PRIVATE ${dir})
  target_compile_definitions(${target} PRIVATE CORVANE_FILE_NAME=${file_name})
  file(GLOB images ${dir}/*.png)
  set_property(SOURCE ${dir}/corvane.rc TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
    ${dir}/corvane.manifest ${images})
endfunction()
