# The WebAssembly build (emcmake cmake, `make web`): the same modules as the desktop build,
# linked against the libraries scripts/install-web-deps built with emscripten. This file
# supplies the targets the modules link under their desktop names, and the page.
#
# GLACIMEL_WEB_DEPS: the folder install-web-deps printed with --prefix (include/, lib/).

set(GLACIMEL_WEB_DEPS "" CACHE PATH "libraries built by scripts/install-web-deps --prefix")
if(NOT EXISTS "${GLACIMEL_WEB_DEPS}/.complete")
  message(FATAL_ERROR "GLACIMEL_WEB_DEPS='${GLACIMEL_WEB_DEPS}' holds no finished library build: "
                      "run scripts/install-web-deps and pass its --prefix")
endif()
set(web_inc ${GLACIMEL_WEB_DEPS}/include)
set(web_lib ${GLACIMEL_WEB_DEPS}/lib)

# Exceptions are part of the game's error handling (a broken table, a failing builder).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Coroutines resume each other by symmetric transfer, which needs real tail calls. Only
# those: clang 14 miscompiles some ordinary sibling calls as wasm tail calls (a transform's
# new rotation never reached what was drawn), so that optimisation stays off.
add_compile_options(-mtail-call -fno-optimize-sibling-calls)
add_link_options(-mtail-call)
# libc++ 13 keeps <coroutine> under experimental/: a compatibility header maps the names.
# (clang 14 still notes the experimental names behind the mapping.)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(glacimel_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(T "" "" "INCLUDE;LIBS;DEFINES;LINK" ${ARGN})
  if(T_INCLUDE)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${T_INCLUDE})
  endif()
  set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${T_LIBS} ${T_LINK})
  if(T_DEFINES)
    set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${T_DEFINES})
  endif()
endfunction()

glacimel_web_target(glm::glm INCLUDE ${web_inc})
glacimel_web_target(nlohmann_json::nlohmann_json INCLUDE ${web_inc})
glacimel_web_target(fmt::fmt INCLUDE ${web_inc} DEFINES FMT_HEADER_ONLY=1)
glacimel_web_target(Threads::Threads) # single-threaded: see engine/core/between_frames.h
glacimel_web_target(SQLite::SQLite3 INCLUDE ${web_inc} LIBS ${web_lib}/libsqlite3.a)
glacimel_web_target(PkgConfig::SODIUM INCLUDE ${web_inc} LIBS ${web_lib}/libsodium.a)
glacimel_web_target(PkgConfig::BULLET INCLUDE ${web_inc}/bullet
                    LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
glacimel_web_target(PkgConfig::SDL2 INCLUDE ${web_inc}/SDL2 ${web_inc} LIBS ${web_lib}/libSDL2.a)
# WebGL 2 is OpenGL ES 3.0; the renderer reaches it through SDL's GetProcAddress.
glacimel_web_target(OpenGL::GL INCLUDE ${web_inc} LINK "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2")
glacimel_web_target(OpenGL::EGL)

# Most of a translation unit's compile time is these headers (of the game's own, only the
# math header every file includes): each large module parses them once, precompiled.
set(GLACIMEL_WEB_PCH_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional> <map>
    <memory> <mutex> <optional> <span> <string> <string_view> <unordered_map> <utility>
    <vector> <fmt/format.h> <nlohmann/json.hpp> ${CMAKE_SOURCE_DIR}/engine/math/math.h)
function(glacimel_web_precompile)
  foreach(dir ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/app)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      get_target_property(sources ${t} SOURCES)
      list(LENGTH sources count)
      # A small module would spend more on the header than it saves.
      if(type STREQUAL "STATIC_LIBRARY" AND count GREATER_EQUAL 10)
        target_precompile_headers(${t} PRIVATE ${GLACIMEL_WEB_PCH_HEADERS})
      endif()
    endforeach()
  endforeach()
endfunction()

# The page: glacimel.js + .wasm + .data (the assets, preloaded at /assets) beside the
# files of web/, all in the build folder, ready to serve as static files.
function(glacimel_web_page target)
  set(web ${CMAKE_SOURCE_DIR}/web)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/web/libc_compat.cpp)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sTOTAL_STACK=1048576
    -sEXIT_RUNTIME=0
    -sDISABLE_EXCEPTION_CATCHING=0
    # SDL's audio calls back through dynCall and resumes its context after a gesture.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library_funcs.json
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\"]"
    -lidbfs.js
    --pre-js ${web}/pre.js
    --preload-file ${GLACIMEL_ASSETS}@/assets
    # Function names for crash reports (glacimel.js.symbols), beside the bundle rather than
    # inside it: the page fetches them only when it has a stack to name.
    --emit-symbol-map)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS "${web}/pre.js")
  # The page's own files, refreshed on every build.
  file(GLOB page_files CONFIGURE_DEPENDS ${web}/*.html ${web}/*.css ${web}/*.webmanifest ${web}/page.js ${web}/sw.js)
  add_custom_target(glacimel_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy ${page_files} ${CMAKE_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${GLACIMEL_ROOT}/dist/icons/org.glacimel.Glacimel-192.png ${CMAKE_BINARY_DIR}/icons/icon-192.png
    COMMAND ${CMAKE_COMMAND} -E copy ${GLACIMEL_ROOT}/dist/icons/org.glacimel.Glacimel-256.png ${CMAKE_BINARY_DIR}/icons/icon-256.png
    COMMAND ${CMAKE_COMMAND} -E copy ${GLACIMEL_ROOT}/dist/icons/org.glacimel.Glacimel-512.png ${CMAKE_BINARY_DIR}/icons/icon-512.png
    COMMAND ${CMAKE_COMMAND} -E copy ${GLACIMEL_ROOT}/dist/icons/org.glacimel.Glacimel.svg ${CMAKE_BINARY_DIR}/icons/icon.svg
    VERBATIM)
  add_dependencies(glacimel_page ${target})
  glacimel_web_precompile()
endfunction()
