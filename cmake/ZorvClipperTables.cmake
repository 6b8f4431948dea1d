# The amps' clipper tables at their heads' thresholds: zorv-clippertables solves them at build time and
# writes them as a source of the product (never committed). The generator compiles the curve's own
# sources, since the product library takes its output.
add_executable(zorv-clippertables ${CMAKE_SOURCE_DIR}/tools/zorv-clippertables/main.cpp
  ${CMAKE_SOURCE_DIR}/dsp/shapers/PivotPointCurves.cpp ${CMAKE_SOURCE_DIR}/dsp/filters/DspFilter.cpp)
target_include_directories(zorv-clippertables PRIVATE ${CMAKE_SOURCE_DIR})
set(ZORV_CLIPPER_TABLES ${CMAKE_BINARY_DIR}/clipper-tables/SolvedClipperTables.cpp)
add_custom_command(OUTPUT ${ZORV_CLIPPER_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/clipper-tables
  COMMAND zorv-clippertables ${ZORV_CLIPPER_TABLES}
  DEPENDS zorv-clippertables
  COMMENT "Solving the amps' clipper tables")
