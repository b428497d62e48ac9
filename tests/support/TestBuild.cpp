// Linked into every test program (agentmon_add_test and the fuzz targets).
