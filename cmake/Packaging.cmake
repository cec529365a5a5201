# Installation layout and the Debian package.
#   bin/quorvane                       the program
#   share/quorvane/                    its assets and the pristine demo bank; the
#                                      program copies the bank into the learner's
#                                      data folder on first start
#   share/applications, metainfo, icons/hicolor   the desktop integration
include(GNUInstallDirs)

set(QV_APP_ID org.quorvane.Quorvane)
set(QV_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quorvane)
set(QV_STAGE_DIR ${CMAKE_BINARY_DIR}/packaging)
# The generators run at build time; under the sanitizers their leak reports
# would fail the build.
set(QV_RUN_TOOL ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)

# Built afresh from source: the bank beside the build's executable collects the
# developer's own progress.
set(QV_DEMO_BANK ${QV_STAGE_DIR}/tq730418.mdb)
file(GLOB_RECURSE QV_BANK_SOURCE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/bank/*)
add_custom_command(OUTPUT ${QV_DEMO_BANK}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QV_DEMO_BANK}
  COMMAND ${QV_RUN_TOOL} $<TARGET_FILE:bankbuilder> build ${CMAKE_SOURCE_DIR}/data/bank ${QV_DEMO_BANK}
  DEPENDS bankbuilder ${QV_BANK_SOURCE}
  COMMENT "Building the demo bank to install")

set(QV_ICON_DIR ${QV_STAGE_DIR}/hicolor)
set(QV_ICON_SIZES 16 24 32 48 64 128 256)
set(QV_ICONS ${QV_ICON_DIR}/scalable/apps/quorvane.svg)
foreach(size IN LISTS QV_ICON_SIZES)
  list(APPEND QV_ICONS ${QV_ICON_DIR}/${size}x${size}/apps/quorvane.png)
endforeach()
add_custom_command(OUTPUT ${QV_ICONS}
  COMMAND ${QV_RUN_TOOL} $<TARGET_FILE:picgen> --icons ${QV_ICON_DIR} ${QV_ICON_SIZES}
  DEPENDS picgen
  COMMENT "Drawing the desktop icons")

# The package's own papers: Debian keeps them compressed, with no time stamp inside.
set(QV_DOC_FILES ${QV_STAGE_DIR}/changelog.gz ${QV_STAGE_DIR}/quorvane.1.gz)
foreach(doc changelog quorvane.1)
  add_custom_command(OUTPUT ${QV_STAGE_DIR}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/${doc} ${QV_STAGE_DIR}/${doc}
    COMMAND gzip -9nf ${QV_STAGE_DIR}/${doc}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc}
    COMMENT "Compressing ${doc}")
endforeach()

add_custom_target(install_files ALL DEPENDS ${QV_DEMO_BANK} ${QV_ICONS} ${QV_DOC_FILES})

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The same assets the build lays beside the executable; the help page goes to the top
# and its pictures (help/pic/help_*.png) join the program's own in pic/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/pic ${CMAKE_SOURCE_DIR}/sound ${CMAKE_SOURCE_DIR}/htm ${CMAKE_SOURCE_DIR}/help/
  DESTINATION ${QV_SHARE_DIR} PATTERN .keep EXCLUDE)
install(FILES ${QV_DEMO_BANK} DESTINATION ${QV_SHARE_DIR}/data)
install(DIRECTORY ${QV_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QV_STAGE_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
install(FILES ${QV_STAGE_DIR}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(QUORVANE_MAINTAINER "Quorvane maintainers <maintainers@quorvane.org>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_CONTACT ${QUORVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "study and mock-exam trainer for the work-safety exam")
# Lines kept short: dpkg shows the description as it is written.
set(CPACK_PACKAGE_DESCRIPTION
"Quorvane trains learners for the Chinese work-safety (安全生产) qualification
exam: chapter practice, timed mock exams graded on the spot, regulations and
their articles, notes and own questions, a study plan, log and charts, and
question-bank upgrades. It comes with a demo bank; the interface is in Chinese.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Linked libraries come from dpkg-shlibdeps; these are loaded at run time: the QML
# modules pic/main.qml imports, Qt's Chinese translations, the General MIDI
# soundfont the music plays on, and the fonts the windows ask for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtquick, qml6-module-qtqml-workerscript, \
qml6-module-qtquick-shapes, qt6-translations-l10n, timgm6mb-soundfont, fonts-noto-cjk, fonts-arphic-uming")
# Opens exported papers and the help page in the desktop's own programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
include(CPack)
