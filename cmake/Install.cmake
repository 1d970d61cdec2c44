# Every install rule of the project.
include(GNUInstallDirs)

set(ALBUMGRAB_RESOURCES "${PROJECT_SOURCE_DIR}/resources")

# The programs, with their desktop entries and AppStream data.
set(albumgrab_programs)
if(TARGET albumgrab)
    list(APPEND albumgrab_programs albumgrab)
    install(FILES "${ALBUMGRAB_RESOURCES}/io.github.albumgrab.Albumgrab.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${ALBUMGRAB_RESOURCES}/io.github.albumgrab.Albumgrab.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
endif()
if(TARGET albumgrab-legacy)
    list(APPEND albumgrab_programs albumgrab-legacy)
    install(FILES "${ALBUMGRAB_RESOURCES}/io.github.albumgrab.AlbumgrabLegacy.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${ALBUMGRAB_RESOURCES}/io.github.albumgrab.AlbumgrabLegacy.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
endif()
if(albumgrab_programs)
    install(TARGETS ${albumgrab_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

# The application icon that both desktop entries name.
foreach(size 16 32 48 64 128 256)
    install(FILES "${ALBUMGRAB_RESOURCES}/icons/hicolor/${size}x${size}/apps/io.github.albumgrab.Albumgrab.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${ALBUMGRAB_RESOURCES}/icons/hicolor/scalable/apps/io.github.albumgrab.Albumgrab.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
