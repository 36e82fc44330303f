# The .deb, made from the install rules: `cpack -G DEB` in a build folder (tools/package.sh
# makes one from a release build). Its dependencies are read from what the binaries link
# (dpkg-shlibdeps), with the GL libraries the renderer opens at run time added by name.
set(MOTOVIA_PACKAGE_MAINTAINER "Motovia maintainers <maintainers@motoviagame.com>" CACHE STRING
  "Who the package names as its maintainer")

set(CPACK_PACKAGE_NAME motovia)
set(CPACK_PACKAGE_VENDOR "Bramvell Games")
set(CPACK_PACKAGE_CONTACT "${MOTOVIA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "motorbike riding game through traffic, from the rider's seat")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.motoviagame.com")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # motovia_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's GL comes through libepoxy, which opens libGL or libEGL itself; Mesa's
# drivers draw where there is no other. The network library, too, is opened (at the first
# request) rather than linked, so the shared-library scan sees none of them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# The long description below the summary; CPack indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Buy bikes in the garage, pick one of 70 levels in three game modes and ride
along a four-lane road through traffic to the finish line, with points for
close overtakes, wheelies and top speed. Played with the keyboard, a gamepad
or the mouse, in English or Portuguese.

The package also holds motovia-codeservice, the gift-code service a site
owner runs beside the game's web site.")

include(CPack)
