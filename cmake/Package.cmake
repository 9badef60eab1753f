# The Debian package: cmake --build build/release --target package gives
# build/release/truckduel_<version>_<arch>.deb. Its library dependencies are
# found by dpkg-shlibdeps from what the binary links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME truckduel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "truckduel developers")
set(CPACK_PACKAGE_CONTACT "truckduel developers <games@truckduel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Off-road monster truck racing against a rival on hilly tracks")
# Lines of at most 80 characters, as the package's description shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "Drive a monster truck against one computer-driven rival on hilly side-view\n"
    "tracks: hold the pedal, mind your fuel and be first into the finish zone.\n"
    "Coins, levels and a garage of 40 trucks with upgrades.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked: the interface font, the GL library
# the window opens through and its drivers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
# xdg-utils: its xdg-open shows the privacy policy and the store page in the browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://truckduel.example")
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  # dpkg would name the build machine's architecture.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
endif()
include(CPack)
