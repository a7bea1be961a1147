# The Debian package of plmbatch (cpack -G DEB in a build folder): the program, its libraries, the File
# provider's module and the catalogs, laid out as cmake --install lays them out under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plmbatch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runs product-data batches that copy documents with the File provider")
set(CPACK_PACKAGE_CONTACT "The File provider's developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The system libraries it needs are found by dpkg-shlibdeps; its own are in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
include(CPack)
