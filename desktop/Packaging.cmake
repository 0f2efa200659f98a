# The Debian package, built by cpack from an installed tree under /usr:
# quimbly_VERSION_ARCH.deb. Library dependencies come from the binaries
# (dpkg-shlibdeps); the Japanese font is named here, as nothing links to it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quimbly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quimbly developers <quimbly@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# Only for Wayland sessions without XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "picture viewer for BMP and JPEG files with a Japanese interface
Quimbly shows the BMP and JPEG files of a folder in a list; the files
selected there appear as a strip of thumbnails. A click on a thumbnail
opens the picture in a window of its own, scaled to fit the window. All
pictures can be opened or closed at once and shown as a slide show.
.
The user interface is in Japanese.")
include(CPack)
