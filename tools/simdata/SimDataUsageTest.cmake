# qb-simdata's command line: --help prints the usage and succeeds; a first
# word that looks like an option, or none, is refused with the usage; none
# of them writes anything into the working folder.
# Run with -DTOOL=<qb-simdata> -DWORK=<an empty folder>.
set(USAGE "usage: qb-simdata <simulator folder>")
include("${CMAKE_CURRENT_LIST_DIR}/../ToolUsage.cmake")
expect("--help" 0)
expect("-h" 0)
expect("" 2)
expect("--samples;5" 2)
expect("-x" 2)
expect("--serial-trace" 2)
