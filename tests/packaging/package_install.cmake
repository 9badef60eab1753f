# Builds the Debian package, unpacks it into a scratch root (as dpkg would
# install it) and checks the installed game: --version and --help answer
# without loading anything, a headless race runs from the installed content,
# a binary without content says so and exits 2, the desktop entry and
# AppStream metadata validate, the manual page names every option --help
# lists, and lintian finds no error or warning in the package.
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build> -DWORK=<dir> -DVERSION=<x.y.z> [-DEMULATOR="<runner>"] -P package_install.cmake
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")  # cross builds: the game runs through it
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root ${WORK}/data ${WORK}/lonely)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}/pkg)
file(GLOB debs ${WORK}/pkg/truckduel_${VERSION}_*.deb)
if(NOT rc EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "no package (${rc}):\n${out}\n${err}")
endif()
run(dpkg-deb -x ${debs} ${WORK}/root)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${debs}:\n${err}")
endif()
set(root ${WORK}/root/usr)
foreach(f games/truckduel share/truckduel/settings.json share/man/man6/truckduel.6.gz
          share/doc/truckduel/copyright share/doc/truckduel/changelog.gz share/applications/truckduel.desktop
          share/metainfo/com.truckduel.game.metainfo.xml share/icons/hicolor/scalable/apps/truckduel.svg
          share/icons/hicolor/48x48/apps/truckduel.png share/icons/hicolor/128x128/apps/truckduel.png
          share/icons/hicolor/256x256/apps/truckduel.png)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "the package has no ${f}")
  endif()
endforeach()

run(${EMULATOR} ${root}/games/truckduel --version)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^truckduel ${VERSION}" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--version (${rc}): ${out}${err}")
endif()
run(${EMULATOR} ${root}/games/truckduel --help)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: truckduel" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--help printed more than its text (${rc}):\n${out}${err}")
endif()

run(${EMULATOR} ${root}/games/truckduel --headless --scene 2 --autoplay --seconds 150 --seed 5 --data-dir ${WORK}/data)
if(NOT rc EQUAL 0 OR NOT err MATCHES "winner is [01]")
  message(FATAL_ERROR "the installed game did not race (${rc}):\n${err}")
endif()
if(err MATCHES "\\[error\\]")
  message(FATAL_ERROR "the installed game logged errors:\n${err}")
endif()

file(COPY ${root}/games/truckduel DESTINATION ${WORK}/lonely)
run(${EMULATOR} ${WORK}/lonely/truckduel --headless --frames 2 --data-dir ${WORK}/data)
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines nlines)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no content folder" OR NOT nlines EQUAL 1)
  message(FATAL_ERROR "a binary without content (${rc}):\n${err}")
endif()

run(desktop-file-validate ${root}/share/applications/truckduel.desktop)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop entry (${rc}):\n${out}${err}")
endif()
run(appstreamcli validate --no-net ${root}/share/metainfo/com.truckduel.game.metainfo.xml)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "AppStream metadata (${rc}):\n${out}${err}")
endif()

# The manual page is written for the game from its --help: every option there
# must appear in it.
run(${EMULATOR} ${root}/games/truckduel --help)
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${out}")
list(REMOVE_DUPLICATES options)
run(gzip -dc ${root}/share/man/man6/truckduel.6.gz)
foreach(option ${options})
  string(REPLACE "-" "\\-" roff "${option}")
  string(FIND "${out}" "${roff}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page does not describe ${option}")
  endif()
endforeach()

find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed (scripts/setup-deps installs it)")
endif()
run(${LINTIAN} --fail-on error,warning ${debs})
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
