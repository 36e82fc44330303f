# Keeps the source tree's arrows pointing down: app/ may include anything; Scripts/ and
# content/ include the engine layer (platform/) and themselves but not the runner
# (platform/app/), nor each other, nor app/; platform/ includes nothing above itself.
# An include written with "../" is refused too, since it could reach anywhere.
#
#   cmake -P tests/LayerCheck.cmake                 checks this checkout
#   cmake -DSOURCE_DIR=DIR -P tests/LayerCheck.cmake  checks another tree
#
# Every upward include is listed, one a line, and the script fails when there is one.
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# folder, what it must not include, and why, as the line that reports it says.
set(layers platform Scripts content)
set(platform_refused "Scripts/" "content/" "app/")
set(platform_why "the engine layer includes nothing from Scripts/, content/ or app/")
set(Scripts_refused "app/" "content/" "platform/app/")
set(Scripts_why "the game logic uses the engine layer, not the runner, the content or app/")
set(content_refused "app/" "Scripts/" "platform/app/")
set(content_why "the content fills the engine's libraries; it knows neither the game nor the runner")

set(upward "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.h"
    "${SOURCE_DIR}/${layer}/*.hpp" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.inl")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*)[\">].*$" "\\1" target
        "${include}")
      set(why "")
      foreach(prefix IN LISTS ${layer}_refused)
        string(FIND "${target}" "${prefix}" at)
        if(at EQUAL 0)
          set(why "${${layer}_why}")
        endif()
      endforeach()
      if(target MATCHES "(^|/)\\.\\./")
        set(why "an include through ../ can reach anywhere; name the file from the top of the tree")
      endif()
      if(why)
        string(APPEND upward "  ${source} includes ${target}: ${why}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(upward)
  message(FATAL_ERROR "Includes that point up the tree:\n${upward}")
endif()
message(STATUS "Every include of platform/, Scripts/ and content/ points down the tree")
