# The Debian package (cpack -G DEB in a build folder; scripts/package does it
# all). It holds what cmake --install puts in place, under /usr; its Depends
# come from dpkg-shlibdeps, so they name the Debian packages of the libraries
# the program links (Qt 6 Widgets and what it needs).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME agentmon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "agentmon")
set(CPACK_PACKAGE_CONTACT "agentmon maintainers <maintainers@users.noreply.c-seed-26277a00.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop monitor for one SNMP agent")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A dialog that polls the objects listed in a MIB file from one SNMPv2c agent,\n"
    "one every 200 ms, shows their values, and keeps the list of the alarm\n"
    "conditions that the agent switches on and off by trap.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Agents and trap senders to try it with; the program needs neither.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "snmpd, snmp")
# The install script gives the program the capability to bind ports below 1024
# with setcap, so that any user receives traps on port 162 (deb/postinst says
# what that grants). Without libcap2-bin the program works on other ports.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/deb/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
