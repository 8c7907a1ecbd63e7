# varno_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [NO_DB] [NO_QT])
# One executable per test group, one ctest entry per executable. Unless NO_DB is
# given, the test main gives the binary a fresh database copied from the template.
function(varno_add_test)
  cmake_parse_arguments(T "NO_DB;NO_QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_NO_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} varno_testmain_plain)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} varno_testmain)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels "")
  if(NOT T_NO_DB)
    set(labels db)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "VARNO_TEST_NEEDS_DB=1")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()

# varno_add_bench(NAME name SOURCES ... LIBS ...)
function(varno_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Precompiled headers. A clean build spent most of its time parsing the same Qt Widgets, standard
# and platform headers again in every screen unit; each target that reaches the screen layer
# (varno_ui) reads them from one precompiled header. VARNO_PCH=OFF builds without; with
# a ccache launcher it is off unless asked for (see the top CMakeLists.txt).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_varno_pch_default OFF)
else()
  set(_varno_pch_default ON)
endif()
option(VARNO_PCH "Precompile the headers every screen unit includes (default: on without ccache)"
       ${_varno_pch_default})
set(VARNO_PCH_HEADERS
  <algorithm> <functional> <map> <memory> <optional> <set> <stdexcept> <string> <string_view> <vector>
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QFormLayout> <QFrame> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPointer> <QPushButton> <QString> <QStringList>
  <QTabWidget> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>
  [["platform/db/Query.h"]] [["platform/ui/Abort.h"]] [["platform/ui/Prompts.h"]] [["platform/ui/DataSource.h"]]
  [["platform/ui/DataGrid.h"]] [["platform/ui/DbControls.h"]] [["platform/ui/Form.h"]])

# True in `out` when `target` links varno_ui, directly or through other targets of ours.
function(_varno_reaches_ui target out)
  get_property(known GLOBAL PROPERTY _varno_reaches_ui_${target} SET)
  if(known)
    get_property(v GLOBAL PROPERTY _varno_reaches_ui_${target})
    set(${out} ${v} PARENT_SCOPE)
    return()
  endif()
  set(v OFF)
  if(target STREQUAL "varno_ui")
    set(v ON)
  else()
    get_target_property(type ${target} TYPE)
    set(libs "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${target} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      if(l AND TARGET ${l} AND NOT l MATCHES "::")
        _varno_reaches_ui(${l} r)
        if(r)
          set(v ON)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY _varno_reaches_ui_${target} ${v})
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# Gives every target of `dir` and its subfolders that reaches the screen layer the precompiled
# headers above. They are built once, by varno_pch: a static library of no code whose flags are
# the screen layer's without a shared library's own define (<name>_EXPORTS), which GCC would
# otherwise refuse the header for in every other target; building the header took as long as
# three units, once per target. A target whose flags the header does not fit (a program's
# -fPIE) reads the headers as text.
function(varno_precompile_headers dir)
  if(NOT VARNO_PCH OR NOT TARGET varno_ui)
    return()
  endif()
  if(NOT TARGET varno_pch)
    add_library(varno_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/varno_pch.cpp)
    # varno_ui's own usage (it reuses the header itself, so it cannot be linked here)
    target_link_libraries(varno_pch PRIVATE Qt6::Widgets PkgConfig::PQ)
    target_include_directories(varno_pch PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_precompile_headers(varno_pch PRIVATE ${VARNO_PCH_HEADERS})
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" AND NOT t STREQUAL "varno_pch")
      _varno_reaches_ui(${t} r)
      if(r)
        target_precompile_headers(${t} REUSE_FROM varno_pch)
        # GCC 12 reports std::string copies inlined from the precompiled header as overflows,
        # overreads and out-of-bounds copies (its bug 105329); without the header it keeps them
        # quiet as system-header code.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
          target_compile_options(${t} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds -Wno-restrict)
        endif()
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    varno_precompile_headers(${d})
  endforeach()
endfunction()
