# What `cmake --install` puts where: the two programs (and, from src/platform/wayland, the Wayland
# port's module where cmake/LinuxLayout.cmake says), and for desktops a menu entry, the icon in the
# hicolor theme, AppStream metadata, manual pages and the copyright notice.

include(GNUInstallDirs)

# The entry, the icon and the metadata are named after TWILK_APP_ID (cmake/AppId.cmake).
# The metadata can show docs/screenshot.png once it has a public web address (AppStream takes
# only web URLs for screenshots), e.g. -DTWILK_SCREENSHOT_URL=https://.../screenshot.png
set(TWILK_SCREENSHOT_URL "" CACHE STRING "Web address of docs/screenshot.png for the AppStream metadata")

set(_packaging_out "${PROJECT_BINARY_DIR}/packaging")

if(WIN32)
  # The Windows zip: the program with the README and the picture's credit beside it.
  install(TARGETS twilk RUNTIME DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/assets/README.md" DESTINATION . RENAME CREDITS.md)
  return()
endif()

foreach(_program IN ITEMS twilk twilk-render)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
endforeach()

set(TWILK_METAINFO_SCREENSHOTS "")
if(TWILK_SCREENSHOT_URL)
  string(CONCAT TWILK_METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A finished run</caption>\n"
    "      <image>${TWILK_SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/app.desktop.in"
               "${_packaging_out}/${TWILK_APP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/app.metainfo.xml.in"
               "${_packaging_out}/${TWILK_APP_ID}.metainfo.xml" @ONLY)

# The icon's own two images, taken out of twilk.ico rather than drawn again.
# Needed only when the desktop files are built, not to build and run the program.
find_program(TWILK_CONVERT convert DOC "ImageMagick's convert, to take the icon's images out of twilk.ico")
set(_icon "${PROJECT_SOURCE_DIR}/assets/twilk.ico")
set(_icon_pngs)
foreach(_image IN ITEMS "0;32" "1;16")
  list(GET _image 0 _index)
  list(GET _image 1 _side)
  set(_png "${_packaging_out}/icons/${_side}x${_side}/${TWILK_APP_ID}.png")
  if(TWILK_CONVERT)
    # No time chunks, so that the same icon gives the same file.
    set(_take_image COMMAND "${TWILK_CONVERT}" "${_icon}[${_index}]" -define png:exclude-chunks=date,time "PNG32:${_png}")
  else()
    set(_take_image COMMAND "${CMAKE_COMMAND}" -E echo "The desktop icons need ImageMagick's convert: install imagemagick"
                    COMMAND "${CMAKE_COMMAND}" -E false)
  endif()
  add_custom_command(OUTPUT "${_png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_packaging_out}/icons/${_side}x${_side}"
    ${_take_image}
    DEPENDS "${_icon}"
    COMMENT "Taking the ${_side}x${_side} image out of twilk.ico"
    VERBATIM)
  install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_side}x${_side}/apps")
  list(APPEND _icon_pngs "${_png}")
endforeach()

# Manual pages, compressed without a time stamp as Debian wants them.
set(_man_pages)
foreach(_page IN ITEMS twilk.6 twilk-render.6)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/man/${_page}.in" "${_packaging_out}/man/${_page}" @ONLY)
  set(_gz "${_packaging_out}/man/${_page}.gz")
  add_custom_command(OUTPUT "${_gz}"
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" "${_packaging_out}/man/${_page}" "${_gz}"
    DEPENDS "${_packaging_out}/man/${_page}"
    VERBATIM)
  install(FILES "${_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
  list(APPEND _man_pages "${_gz}")
endforeach()

set(_changelog "${_packaging_out}/changelog.gz")
add_custom_command(OUTPUT "${_changelog}"
  COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" "${PROJECT_SOURCE_DIR}/packaging/debian/changelog" "${_changelog}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
  VERBATIM)

add_custom_target(twilk_desktop_files ALL DEPENDS ${_icon_pngs} ${_man_pages} "${_changelog}")

install(FILES "${_packaging_out}/${TWILK_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_packaging_out}/${TWILK_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${_changelog}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME twilk)
