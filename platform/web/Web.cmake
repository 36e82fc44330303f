# The game built for a web page with Emscripten: the same engine, game and content libraries
# as the desktop, the web front end (WebGL 2 through the GLES 3 headers, the browser's
# OpenAL, Emscripten's html5 events) and the browser's fetch instead of curl. Included from
# the top CMakeLists.txt when its toolchain is Emscripten's; the desktop-only parts after
# that point are not built.

# The header-only libraries come from the system's include directory, whose C library
# headers must stay out of a WebAssembly build: each gets a folder of its own.
set(MOTOVIA_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${MOTOVIA_WEB_INCLUDE}")
foreach(dir nlohmann glm stb)
  if(NOT EXISTS "${MOTOVIA_WEB_INCLUDE}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${MOTOVIA_WEB_INCLUDE}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(motovia_web_headers INTERFACE)
target_include_directories(motovia_web_headers SYSTEM INTERFACE "${MOTOVIA_WEB_INCLUDE}")
add_library(nlohmann_json::nlohmann_json ALIAS motovia_web_headers)
add_library(glm::glm ALIAS motovia_web_headers)
add_library(PkgConfig::STB ALIAS motovia_web_headers)

# Bad scene files are found by the JSON parser's exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

file(GLOB_RECURSE MOTOVIA_PLATFORM_SOURCES CONFIGURE_DEPENDS
  platform/core/*.cpp platform/ui/*.cpp platform/input/*.cpp platform/audio/*.cpp
  platform/storage/*.cpp platform/render/*.cpp platform/ads/*.cpp platform/net/*.cpp)
list(FILTER MOTOVIA_PLATFORM_SOURCES EXCLUDE REGEX ".*/render/Gl[^/]*\\.cpp$")
list(FILTER MOTOVIA_PLATFORM_SOURCES EXCLUDE REGEX ".*/audio/OpenAl[^/]*\\.cpp$")
list(FILTER MOTOVIA_PLATFORM_SOURCES EXCLUDE REGEX ".*/net/(Curl|Fetch)[^/]*\\.cpp$")
add_library(motovia_platform STATIC ${MOTOVIA_PLATFORM_SOURCES})
target_include_directories(motovia_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(motovia_platform PUBLIC motovia_web_headers PRIVATE motovia_warnings)
target_compile_definitions(motovia_platform PUBLIC GLM_FORCE_INLINE)

file(GLOB MOTOVIA_CONTENT_SOURCES CONFIGURE_DEPENDS content/*.cpp)
add_library(motovia_content STATIC ${MOTOVIA_CONTENT_SOURCES})
target_link_libraries(motovia_content PUBLIC motovia_platform PRIVATE motovia_warnings)

configure_file(platform/app/Version.h.in generated/platform/app/Version.h @ONLY)
add_library(motovia_version INTERFACE)
target_include_directories(motovia_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

file(GLOB MOTOVIA_APP_SOURCES CONFIGURE_DEPENDS platform/app/*.cpp)
list(FILTER MOTOVIA_APP_SOURCES EXCLUDE REGEX ".*/(Desktop|Window)[^/]*\\.cpp$")
add_library(motovia_app STATIC ${MOTOVIA_APP_SOURCES} platform/net/FetchHttpClient.cpp)
target_link_libraries(motovia_app PUBLIC motovia_platform PRIVATE motovia_warnings
  motovia_version)

file(GLOB MOTOVIA_SCRIPT_SOURCES CONFIGURE_DEPENDS Scripts/*.cpp)
add_library(motovia_scripts STATIC ${MOTOVIA_SCRIPT_SOURCES})
target_link_libraries(motovia_scripts PUBLIC motovia_platform PRIVATE motovia_warnings)
target_compile_definitions(motovia_scripts PRIVATE MOTOVIA_VERSION="${PROJECT_VERSION}")

file(GLOB MOTOVIA_WEB_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp
  platform/render/Gl*.cpp platform/audio/OpenAl*.cpp platform/app/Window*.cpp)
add_library(motovia_web STATIC ${MOTOVIA_WEB_SOURCES})
target_compile_definitions(motovia_web PUBLIC MOTOVIA_GLES)
target_link_libraries(motovia_web PUBLIC motovia_app PRIVATE motovia_warnings)

add_library(motovia_game STATIC app/RegisterGame.cpp)
target_link_libraries(motovia_game PUBLIC motovia_app motovia_scripts motovia_content
  PRIVATE motovia_warnings)

# The data the page preloads into the game's data folder, /motovia (the page names it in
# MOTOVIA_DATA_DIR): the scenes, and the two faces cut to the characters drawn.
set(MOTOVIA_WEB_FONTS "${CMAKE_BINARY_DIR}/web-fonts")
set(MOTOVIA_FONT_SOURCE_DIR "${CMAKE_SOURCE_DIR}/fonts")
set(MOTOVIA_WEB_FONT_FILES "")
# Debian's python3, which has Debian's fontTools (another python3 may come first on PATH).
find_program(MOTOVIA_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT MOTOVIA_PYTHON)
  find_program(MOTOVIA_PYTHON python3 REQUIRED)
endif()
foreach(face DejaVuSans DejaVuSans-Bold)
  add_custom_command(OUTPUT "${MOTOVIA_WEB_FONTS}/${face}.ttf"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MOTOVIA_WEB_FONTS}"
    COMMAND ${MOTOVIA_PYTHON} -m fontTools.subset "${MOTOVIA_FONT_SOURCE_DIR}/${face}.ttf"
      --unicodes=U+0020-007E,U+00A0-00FF --no-hinting --drop-tables+=GSUB,GPOS,GDEF,kern
      --output-file=${MOTOVIA_WEB_FONTS}/${face}.ttf
    DEPENDS "${MOTOVIA_FONT_SOURCE_DIR}/${face}.ttf"
    COMMENT "Cutting ${face} to the characters the game draws")
  list(APPEND MOTOVIA_WEB_FONT_FILES "${MOTOVIA_WEB_FONTS}/${face}.ttf")
endforeach()
add_custom_command(OUTPUT "${MOTOVIA_WEB_FONTS}/LICENSE"
  COMMAND ${CMAKE_COMMAND} -E copy "${MOTOVIA_FONT_SOURCE_DIR}/LICENSE" "${MOTOVIA_WEB_FONTS}/LICENSE"
  DEPENDS "${MOTOVIA_FONT_SOURCE_DIR}/LICENSE")
add_custom_target(motovia_web_fonts DEPENDS ${MOTOVIA_WEB_FONT_FILES} "${MOTOVIA_WEB_FONTS}/LICENSE")
file(GLOB_RECURSE MOTOVIA_SCENE_FILES CONFIGURE_DEPENDS scenes/*)

add_executable(motovia app/WebMain.cpp)
target_link_libraries(motovia PRIVATE motovia_game motovia_web motovia_warnings)
add_dependencies(motovia motovia_web_fonts)
set_target_properties(motovia PROPERTIES SUFFIX ".js" LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/pre.js;${MOTOVIA_SCENE_FILES}")
target_link_options(motovia PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV,UTF8ToString
  -sENVIRONMENT=web
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/motovia/scenes"
  "SHELL:--preload-file ${MOTOVIA_WEB_FONTS}@/motovia/fonts")

# The folder a static host serves: our page beside what the linker made.
add_custom_command(TARGET motovia POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html"
    "$<TARGET_FILE_DIR:motovia>/index.html")
