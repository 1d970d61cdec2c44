# Every install rule of the project.
include(GNUInstallDirs)
