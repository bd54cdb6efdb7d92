# Runs the art generator unless its output for these exact sources is already cached,
# then copies the cached tree into the build tree.
# Inputs: GENERATOR, SOURCE_DIR, RESOURCES, CONTENT, STAMP, CACHE_ROOT.
file(GLOB inputs
  ${SOURCE_DIR}/tools/assetgen/*.cpp ${SOURCE_DIR}/tools/assetgen/*.hpp ${SOURCE_DIR}/tools/assetgen/*.cmake
  ${SOURCE_DIR}/tools/assetgen/CMakeLists.txt ${SOURCE_DIR}/game/piece-shape.cpp ${SOURCE_DIR}/game/piece-shape.hpp)
list(SORT inputs)
set(manifest "")
foreach(f IN LISTS inputs)
  file(SHA256 "${f}" h)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  string(APPEND manifest "${rel} ${h}\n")
endforeach()
string(SHA256 hash "${manifest}")

# The cache lies where the build names it (inside the build tree by default): a build
# writes nothing outside its own tree unless told to.
if(NOT CACHE_ROOT)
  get_filename_component(CACHE_ROOT "${RESOURCES}/../assets-cache" ABSOLUTE)
endif()
set(cache_root "${CACHE_ROOT}")
set(cached "${cache_root}/${hash}")

if(NOT EXISTS "${cached}/complete")
  string(RANDOM LENGTH 8 tag)
  set(work "${cached}.partial-${tag}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND "${GENERATOR}" --resources "${work}/resources" --content "${work}/content"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "the art generator failed (${rc})")
  endif()
  file(WRITE "${work}/manifest.txt" "${manifest}")
  file(WRITE "${work}/complete" "")
  # Another build may have finished the same hash meanwhile: keep whichever came first.
  if(EXISTS "${cached}/complete")
    file(REMOVE_RECURSE "${work}")
  else()
    file(REMOVE_RECURSE "${cached}")
    file(RENAME "${work}" "${cached}")
  endif()
endif()

file(REMOVE_RECURSE "${RESOURCES}" "${CONTENT}")
file(MAKE_DIRECTORY "${RESOURCES}" "${CONTENT}")
file(COPY "${cached}/resources/" DESTINATION "${RESOURCES}")
file(COPY "${cached}/content/" DESTINATION "${CONTENT}")
# Hand-made data shipped with the game lies beside the generated art.
if(IS_DIRECTORY "${SOURCE_DIR}/resources")
  file(COPY "${SOURCE_DIR}/resources/" DESTINATION "${RESOURCES}")
endif()
file(WRITE "${STAMP}" "${hash}\n")
