# `cpack -G DEB` in the build folder makes quillaby_VERSION_ARCH.deb: the layout above under /usr,
# so the application folder is /usr/lib/quillaby, which its users cannot write; each of them then
# keeps settings, queue and instance lock in ~/.config/quillaby (services/settings_folder.h).
# dpkg-shlibdeps (Debian's dpkg-dev) works the dependencies out from the two programs.
set(QUILLABY_PACKAGE_MAINTAINER "Quillaby developers <maintainers@quillaby.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME quillaby)
set(CPACK_PACKAGE_VENDOR "The Quillaby developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns folders of photographs into HTML photo albums")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillaby makes browsable static HTML photo albums from folders of photographs: thumbnails, one\n\
album page per folder from an album style, and an album index page for the whole collection.\n\
It has a skinnable window with an automated mode for folders handed to it, and a headless\n\
front end, quillaby-cli, for terminals and scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILLABY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Albums open in the browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
